/*
 * Reads the boot-time clock in nanoseconds and sleeps until a given moment on it.
 */
#include "devices/aja/CardClock.h"

#include <cerrno>
#include <ctime>

namespace orvelo::devices::aja {

int64_t cardClockNowNs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntilCardClockNs(int64_t deadlineNs) {
    const timespec deadline{time_t(deadlineNs / 1'000'000'000), long(deadlineNs % 1'000'000'000)};
    // The deadline is absolute, so restarting after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace orvelo::devices::aja
