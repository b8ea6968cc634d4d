#pragma once

#include <QString>

namespace orvelo {

// The six digits both operators compare, as two groups of three ("123 456"); any other text
// as it is.
QString groupedPairingCode(const QString& code);

}  // namespace orvelo
