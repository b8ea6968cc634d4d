#pragma once

// 64-bit arithmetic that pins at the type's limits instead of overflowing, so an absurd
// typed field, probe value or peer's time stamp gives a large but defined result, never
// undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvelo::saturating {

inline std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

inline std::int64_t sub(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

inline std::int64_t mul(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

// A double truncated toward zero; beyond the type's range it pins at the nearer limit, and
// NaN gives 0 (a cast of either would be undefined).
inline std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; every double below it converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// A double rounded to the nearest whole number, halves away from zero, pinned as truncated().
inline std::int64_t rounded(double value) { return truncated(std::round(value)); }

}  // namespace orvelo::saturating
