/*
 * Reduces typed text to a timecode label and words the status for it. The digits are parsed at the
 * rate of the last LTC frame, the label is looked up among those taken, and triggerStatusLine then
 * works from that result alone.
 */
#include "remote/TriggerTCNormalization.h"

#include "model/Timecode.h"

namespace orvelo {

QString asciiDigits(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return digits;
}

std::optional<NormalizedTrigger> normalizeTrigger(const QString& typed, const std::optional<LTCFrame>& lastFrame,
                                                  const QSet<QString>& taken) {
    const QString digits = asciiDigits(typed);
    if (digits.isEmpty()) return std::nullopt;
    const bool dropFrame = lastFrame && lastFrame->dropFrame;
    // Drop-frame LTC reports its nominal 30; the drop-frame arithmetic needs the true
    // 29.97, or a ten-minute label such as 00:10:00;00 is moved two frames on.
    const double nominal = lastFrame ? lastFrame->fps : 30.0;
    // A nominal 30 gives 30 × 1000 / 1001, about 29.97. With no frame yet, the rate stays 30 and
    // dropFrame is false.
    const double frameRate = dropFrame ? nominal * 1000.0 / 1001.0 : nominal;
    const QString tc = Timecode::smartParse(digits, frameRate, dropFrame).formatted;
    // The lookup compares whole text, so a duplicate is seen only when taken holds labels in the
    // form smartParse writes.
    return NormalizedTrigger{tc, taken.contains(tc)};
}

TriggerStatusLine triggerStatusLine(const std::optional<NormalizedTrigger>& normalized) {
    if (!normalized)
        return {TriggerStatusLine::Kind::hint, QStringLiteral("Type digits — e.g. 10235900 for 10:23:59:00")};
    if (normalized->duplicate)
        return {TriggerStatusLine::Kind::duplicate,
                QStringLiteral("Another clip already triggers at ") + normalized->tc + QLatin1Char('.')};
    return {TriggerStatusLine::Kind::ready, QStringLiteral("Clip will start at ") + normalized->tc};
}

}  // namespace orvelo
