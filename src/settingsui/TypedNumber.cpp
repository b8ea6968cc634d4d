/*
 * Reads typed text as a number, trying the current locale first and plain C notation second.
 */
#include "settingsui/TypedNumber.h"

#include <QLocale>

#include <cmath>

namespace orvelo {

std::optional<double> parseTypedNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    QLocale locale;
    // Where the dot groups digits, "2.500" now fails here and the second attempt reads 2.5, not
    // 2500.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok) value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace orvelo
