#pragma once

// Numbers the link's sources count and log in.

#include <cstdint>

namespace orvelo {

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// The Backup-delay setting's range, in seconds: no Primary may ask for more, nor less.
inline constexpr double kShortestBackupDelaySec = 0;
inline constexpr double kLongestBackupDelaySec = 30;

// A 64-bit count as printf's %lld takes it.
inline long long asLong(std::int64_t value) { return static_cast<long long>(value); }

}  // namespace orvelo
