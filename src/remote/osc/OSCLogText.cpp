/*
 * Builds the display text one code point at a time, escaping what would disturb a single line, and
 * stops as soon as the limit is reached.
 */
#include "remote/osc/OSCLogText.h"

namespace {

constexpr QChar kEllipsis(0x2026);

bool needsEscape(char32_t codePoint) {
    const QChar::Category category = QChar::category(codePoint);
    // A surrogate left over after pairing stands alone.
    return QChar::isSurrogate(codePoint) || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

void appendEscaped(char32_t codePoint, QString& out) {
    switch (codePoint) {
    case U'\n': out += QStringLiteral("\\n"); return;
    case U'\r': out += QStringLiteral("\\r"); return;
    case U'\t': out += QStringLiteral("\\t"); return;
    default: out += QStringLiteral("\\u{") + QString::number(static_cast<uint>(codePoint), 16).toUpper() + u'}'; return;
    }
}

}  // namespace

QString oscLogText(const QString& text, qsizetype maxLength) {
    QString out;
    out.reserve(std::min(text.size(), maxLength) + 8);
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype width = 1;
        // A valid pair is joined and taken as one step of two units, so only unpaired surrogates
        // reach needsEscape as surrogates.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        // Remembers where this piece starts, so that a cut removes all of it.
        const qsizetype before = out.size();
        if (needsEscape(codePoint)) {
            appendEscaped(codePoint, out);
        } else {
            out += text.mid(i, width);
        }
        i += width;
        // Cut whole characters and escapes only, leaving room for the ellipsis.
        if (out.size() > maxLength - 1 && (i < text.size() || out.size() > maxLength)) {
            // With a limit of 256, 300 plain letters keep 255 and the ellipsis, while exactly 256
            // letters stay whole.
            out.truncate(before);
            out += kEllipsis;
            return out;
        }
    }
    return out;
}
