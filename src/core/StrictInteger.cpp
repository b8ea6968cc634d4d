/*
 * The characters are checked first, so the conversion is left to judge the range: "+7" gives 7,
 * while "-", "1 2" and "9223372036854775808" give nothing.
 */
#include "core/StrictInteger.h"

#include <QString>

namespace orvelo {

std::optional<qint64> parseStrictInteger(QStringView text) {
    const bool signed_ = text.startsWith(u'-') || text.startsWith(u'+');
    const QStringView digits = signed_ ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace orvelo
