#include "sync/SyncClock.h"

#include <ctime>

namespace orvelo {

std::int64_t SyncClock::continuousNanos() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + std::int64_t(now.tv_nsec);
}

}  // namespace orvelo
