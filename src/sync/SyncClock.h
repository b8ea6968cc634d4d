#pragma once

// The machine's continuous clock as the sync link and the player read it: the clock on
// which the engine's start gates wait, so that deadlines computed here are instants the
// engine understands.

#include <cstdint>

namespace orvelo {

class SyncClock {
public:
    // Local sync time: nanoseconds of CLOCK_BOOTTIME, which keeps counting across a suspend.
    static std::int64_t nowNs();
};

}  // namespace orvelo
