#pragma once

// Software pacing of a device output that has no frame clock yet (before configure).
// Shared by the AJA and DeckLink sinks, each of which keeps its own rate beside it.

#include <cstdint>

namespace orvelo::engine {

struct FallbackPacer {
    // Steady-clock time of the next frame slot in nanoseconds; 0 = none yet.
    int64_t nextDeadlineNs = 0;

    // Not built yet: returns at once without pacing.
    void pace(double fps);
};

}  // namespace orvelo::engine
