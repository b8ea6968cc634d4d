/*
 * Builds the two sets of time functions that the mirror and drift enforcement can run on. Both
 * read the same local and wall clocks. They differ in whether Primary times are converted with a
 * measured offset or passed through unchanged, and in which scheduler runs an action.
 */
#include "sync/SyncTimeBase.h"

#include "sync/SyncClock.h"
#include "sync/SyncScheduler.h"

#include "core/AppTime.h"
#include "core/SaturatingMath.h"

#include <algorithm>
#include <ctime>

namespace orvelo {

// The lambdas hold references, so the clock and the scheduler must outlive every copy of the
// result.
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

SyncTimeBase unpairedTimeBase() {
    return SyncTimeBase{
        .localNowNs = &SyncClock::nowNs,
        .wallNowNs = &wallClockNowNs,
        .clockHealthy = [] { return false; },
        .localFromPrimaryNs = [](std::int64_t primaryNs) { return primaryNs; },
        .primaryFromLocalNs = [](std::int64_t localNs) { return localNs; },
        .scheduleAt =
            [](std::int64_t atLocalNs, SyncTimeBase::Action action) {
                // An instant already past counts as 0 ahead, so its action is scheduled without
                // delay.
                const std::int64_t aheadNs = std::max<std::int64_t>(0, saturating::sub(atLocalNs, SyncClock::nowNs()));
                // Rounded up to whole milliseconds, since rounding down could run the action
                // early: 1 ns ahead waits 1 ms, 1'000'001 ns waits 2 ms.
                appScheduler().schedule(std::chrono::milliseconds((aheadNs + 999'999) / 1'000'000), std::move(action));
            },
    };
}

std::int64_t wallClockNowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace orvelo
