#include "sync/SyncClock.h"

#include <ctime>

namespace orvelo {

SyncTimebase SyncClock::timebase() {
    // The boot-time clock counts in nanoseconds already.
    static const SyncTimebase base{1, 1};
    return base;
}

std::uint64_t SyncClock::continuousTicks() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

std::int64_t SyncClock::continuousNanos() {
    const SyncTimebase base = timebase();
    return std::int64_t(continuousTicks() * base.numerator / base.denominator);
}

}  // namespace orvelo
