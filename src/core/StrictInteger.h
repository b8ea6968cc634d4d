#pragma once

#include <QStringView>

#include <optional>

namespace orvelo {

// A decimal integer with an optional leading sign and nothing else, within 64 bits.
// Stricter than QString::toLongLong, which accepts surrounding spaces (" 1").
std::optional<qint64> parseStrictInteger(QStringView text);

}  // namespace orvelo
