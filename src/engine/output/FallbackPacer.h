#pragma once

// Software pacing for a device sink that has no device clock to wait on yet (before its
// first configure): one frame slot per interval on the steady clock. A small value the
// sink keeps beside its own rate; the AJA and DeckLink sinks share it.

#include <cstdint>

#include "engine/base/SteadyClock.h"

namespace orvelo::engine {

struct FallbackPacer {
    // Steady-clock time of the next frame slot; 0 = none yet.
    int64_t nextDeadlineNs = 0;

    // Waits for the next slot at `fps` (30 when fps is 0 or less). The first call, and a
    // call more than one interval late, returns at once and starts a new grid from now,
    // so a stall never turns into a burst of frames.
    void pace(double fps, SteadyClock& clock = systemSteadyClock());
};

}  // namespace orvelo::engine
