#pragma once

// The machine's continuous clock as the sync link and the player read it: the clock on
// which the engine's start gates wait, so that deadlines computed here are instants the
// engine understands.

#include <cstdint>

namespace orvelo {

class SyncClock {
public:
    // The continuous clock in nanoseconds; it keeps counting across a suspend.
    static std::int64_t continuousNanos();
};

}  // namespace orvelo
