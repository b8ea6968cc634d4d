#include "engine/base/EngineClock.h"

#include <cerrno>
#include <ctime>

namespace orvelo::engine {

int64_t engineClockNs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

double engineClockSeconds() { return double(engineClockNs()) / double(kNsPerSecond); }

void sleepUntilEngineNs(int64_t deadlineNs) {
    if (deadlineNs <= 0) return;
    const timespec deadline{time_t(deadlineNs / kNsPerSecond), long(deadlineNs % kNsPerSecond)};
    // An absolute deadline: a signal that interrupts the sleep does not stretch it.
    while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void sleepForEngineNs(int64_t durationNs) {
    if (durationNs > 0) sleepUntilEngineNs(engineClockNs() + durationNs);
}

}  // namespace orvelo::engine
