/*
 * Builds a SyncTimeBase whose callbacks read this object's public fields at each call, so a test
 * can change offsets or health after handing it over. The callbacks capture this object by
 * pointer, and it must outlive them.
 */
#include "SteppedSyncTime.h"

#include "core/SaturatingMath.h"

#include <chrono>

namespace orvelo::test {

std::int64_t SteppedSyncTime::localNowNs() const { return time_.now().count() + bootOffsetNs; }

SyncTimeBase SteppedSyncTime::timeBase() {
    return SyncTimeBase{
        .localNowNs = [this] { return localNowNs(); },
        .wallNowNs = [this] { return wallNowNs(); },
        .clockHealthy = [this] { return healthy; },
        .localFromPrimaryNs =
            [this](std::int64_t primaryNs) { return saturating::sub(primaryNs, primaryMinusLocalNs); },
        .primaryFromLocalNs = [this](std::int64_t localNs) { return saturating::add(localNs, primaryMinusLocalNs); },
        .scheduleAt =
            [this](std::int64_t atLocalNs, SyncTimeBase::Action action) {
                scheduledAt.push_back(atLocalNs);
                // Whole milliseconds, rounded up: the action never runs before its instant.
                const std::int64_t aheadNs = std::max<std::int64_t>(0, saturating::sub(atLocalNs, localNowNs()));
                // An instant 1,500,000 ns ahead gives 2,499,999 / 1,000,000 = 2 ms, and exactly
                // 1,000,000 ns stays 1 ms. An instant already past was clamped to 0 and gets no
                // delay.
                const auto delay = std::chrono::milliseconds((aheadNs + 999'999) / 1'000'000);
                time_.schedule(delay, std::move(action));
            },
    };
}

}  // namespace orvelo::test
