#pragma once

// The double arguments that have no finite value, for the cases that refuse or print them.

#include <limits>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
