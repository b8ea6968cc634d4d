#pragma once

// Sync time for a test: local and wall time read the ManualTime that the test steps, the
// clock offset and its health are the test's to set, and actions at a local instant go to
// the ManualTime's scheduler (so they run, in order, as the test advances time). Records each
// instant asked for.

#include "ManualTime.h"
#include "sync/SyncTimeBase.h"

#include <cstdint>
#include <vector>

namespace orvelo::test {

class SteppedSyncTime {
public:
    explicit SteppedSyncTime(ManualTime& time) : time_(time) {}

    SyncTimeBase timeBase();

    std::int64_t localNowNs() const;
    std::int64_t wallNowNs() const { return localNowNs() + wallMinusLocalNs; }

    // This machine's local sync time minus the stepped time (machines boot at different times).
    std::int64_t bootOffsetNs = 0;
    // Wall time minus local sync time on this machine.
    std::int64_t wallMinusLocalNs = 1'700'000'000'000'000'000;
    // Primary time minus local time (the clock channel's offset).
    std::int64_t primaryMinusLocalNs = 0;
    bool healthy = true;
    // Every local instant an action was scheduled at, in order.
    std::vector<std::int64_t> scheduledAt;

private:
    ManualTime& time_;
};

}  // namespace orvelo::test
