#pragma once

// Numbers the link's sources count and log in.

#include <cstdint>

namespace orvelo {

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// A 64-bit count as printf's %lld takes it.
inline long long asLong(std::int64_t value) { return static_cast<long long>(value); }

}  // namespace orvelo
