#pragma once

#include <QString>

#include <optional>

namespace orvelo {

// A number the operator typed, in the locale's format or in plain C notation ("+80" and
// "2.5" wherever the locale writes them otherwise); nothing for text that is not a finite
// number.
std::optional<double> parseTypedNumber(const QString& text);

}  // namespace orvelo
