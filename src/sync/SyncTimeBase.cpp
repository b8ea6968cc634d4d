#include "sync/SyncTimeBase.h"

#include "sync/SyncClock.h"
#include "sync/SyncScheduler.h"

#include <ctime>

namespace orvelo {

SyncTimeBase syncTimeBaseOf(SyncClock& clock, SyncScheduler& scheduler) {
    return SyncTimeBase{
        .localNowNs = &SyncClock::nowNs,
        .wallNowNs = &wallClockNowNs,
        .clockHealthy = [&clock] { return clock.healthy(); },
        .localFromPrimaryNs = [&clock](std::int64_t primaryNs) { return clock.localNs(primaryNs); },
        .primaryFromLocalNs = [&clock](std::int64_t localNs) { return clock.primaryNs(localNs); },
        .scheduleAt = [&scheduler](std::int64_t atLocalNs,
                                   SyncTimeBase::Action action) { scheduler.schedule(atLocalNs, std::move(action)); },
    };
}

std::int64_t wallClockNowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace orvelo
