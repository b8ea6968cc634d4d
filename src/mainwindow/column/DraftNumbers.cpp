/*
 * Turns typed drafts into clamped numbers and stored numbers back into text. The three conversions
 * share readDraftNumber, which sorts a draft into empty, number or rejected; they differ in the
 * value given for empty or NaN and in their limits. A result without a value means the text was
 * rejected, so callers must test it before use.
 */
#include "mainwindow/column/DraftNumbers.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

DraftNumber readDraftNumber(const QString& draft) {
    QString text = draft.trimmed();
    text.replace(u',', u'.');
    if (text.isEmpty()) return {};
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return {DraftNumber::Kind::rejected, 0.0};
    return {DraftNumber::Kind::number, value};
}

std::optional<double> clipGainFromDraft(const QString& draft) {
    const DraftNumber number = readDraftNumber(draft);
    switch (number.kind) {
    case DraftNumber::Kind::empty: return 0.0;
    case DraftNumber::Kind::rejected: return std::nullopt;
    case DraftNumber::Kind::number:
        // NaN needs its own case because clamp's comparisons are false for it and would let it
        // through. Infinity does clamp: "inf" gives 20.
        if (std::isnan(number.value)) return kClipGainMinDB;
        return std::clamp(number.value, kClipGainMinDB, kClipGainMaxDB);
    }
    return std::nullopt;
}

std::optional<double> transitionSecondsFromDraft(const QString& draft) {
    const DraftNumber number = readDraftNumber(draft);
    switch (number.kind) {
    case DraftNumber::Kind::empty: return kTransitionMinSeconds;
    case DraftNumber::Kind::rejected: return std::nullopt;
    case DraftNumber::Kind::number:
        if (std::isnan(number.value)) return kTransitionMinSeconds;
        return std::clamp(number.value, kTransitionMinSeconds, kTransitionMaxSeconds);
    }
    return std::nullopt;
}

std::optional<double> fadeSecondsFromDraft(const QString& draft) {
    const DraftNumber number = readDraftNumber(draft);
    switch (number.kind) {
    case DraftNumber::Kind::empty: return 0.0;
    case DraftNumber::Kind::rejected: return std::nullopt;
    case DraftNumber::Kind::number:
        if (std::isnan(number.value)) return 0.0;
        return std::clamp(number.value, 0.0, kFadeMaxSeconds);
    }
    return std::nullopt;
}

QString formatG(double value) { return QString::asprintf("%g", value); }

int wholeDB(double gainDB) {
    if (!std::isfinite(gainDB)) return 0;
    // Clamping first keeps the conversion to int in range, since converting an oversized double is
    // undefined. -6.5 gives -7.
    return int(std::round(std::clamp(gainDB, -1e6, 1e6)));
}

QString formattedClipGain(double gainDB) { return QString::number(wholeDB(gainDB)); }

}  // namespace orvelo
