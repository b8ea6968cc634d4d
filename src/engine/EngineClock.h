#pragma once

// The engine's one time base: CLOCK_BOOTTIME nanoseconds. Start gates, sync deadlines
// and every pacing interval are measured on it, so that they agree with each other and
// keep counting across a suspend.

#include <cstdint>

namespace orvelo::engine {

int64_t engineClockNs();
// The same clock in seconds, for the media-clock times the emit thread keeps.
double engineClockSeconds();
// Sleeps until the engine clock reads `deadlineNs` (returns at once when it has passed).
void sleepUntilEngineNs(int64_t deadlineNs);
void sleepForEngineNs(int64_t durationNs);

}  // namespace orvelo::engine
