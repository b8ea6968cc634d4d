/*
 * Sleeps until the stored deadline, then moves it one interval on.
 */
#include "engine/output/FallbackPacer.h"

namespace orvelo::engine {

namespace {
constexpr int64_t kDefaultIntervalNs = 33'333'333;
}

void FallbackPacer::pace(double fps, SteadyClock& clock) {
    const int64_t intervalNs = fps > 0 ? int64_t(1e9 / fps) : kDefaultIntervalNs;
    const int64_t now = clock.nowNs();
    int64_t frameTime = now;
    if (nextDeadlineNs != 0 && now <= nextDeadlineNs + intervalNs) {
        if (nextDeadlineNs > now) clock.sleepForNs(nextDeadlineNs - now);
        // Counting from the slot, not the wake-up, keeps lateness from adding up: at 50 fps, a
        // call 5 ms late still leaves the next slot 20 ms after the missed one.
        frameTime = nextDeadlineNs;
    }
    nextDeadlineNs = frameTime + intervalNs;
}

}  // namespace orvelo::engine
