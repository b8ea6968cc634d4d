#pragma once

// The engine's time base: CLOCK_BOOTTIME nanoseconds, the monotonic clock that also
// counts time spent suspended. Start gates, sync deadlines, the emit thread's pacing
// decisions and the preview queue's ages are measured on it, so that they agree with
// each other. The preview sink's software frame grid is the exception: it paces on the
// steady clock (SteadyClock.h), which a test can move by hand; the run statistics and
// the waits for a thread to finish use the steady clock too.

#include <cstdint>

namespace orvelo::engine {

inline constexpr int64_t kNsPerSecond = 1'000'000'000;

int64_t engineClockNs();
// The same clock in seconds, for the media-clock times the emit thread keeps.
double engineClockSeconds();
// Sleeps until the engine clock reads `deadlineNs` (returns at once when it has passed).
void sleepUntilEngineNs(int64_t deadlineNs);
void sleepForEngineNs(int64_t durationNs);

}  // namespace orvelo::engine
