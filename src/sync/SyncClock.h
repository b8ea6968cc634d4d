#pragma once

// The machine's continuous clock as the sync link and the player read it: the clock on
// which the engine's start gates wait, so that deadlines computed here are instants the
// engine understands.

#include <cstdint>

namespace orvelo {

struct SyncTimebase {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
};

class SyncClock {
public:
    // Turns continuous-clock ticks into nanoseconds: ns = ticks × numerator / denominator.
    // Read once.
    static SyncTimebase timebase();
    // Ticks of the continuous clock (it keeps counting across a suspend).
    static std::uint64_t continuousTicks();
    // The continuous clock in nanoseconds, scaled by the time base.
    static std::int64_t continuousNanos();
};

}  // namespace orvelo
