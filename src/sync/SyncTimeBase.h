#pragma once

// The time the mirror and drift enforcement reckon in and the way they run an action at an
// instant: in the application the clock channel and the deadline scheduler, in a test a
// clock the test steps. Main thread only.

#include <cstdint>
#include <functional>

namespace orvelo {

class SyncClock;
class SyncScheduler;

struct SyncTimeBase {
    using Action = std::function<void()>;

    // Local sync time: nanoseconds of the boot-time clock (the start gates' clock too).
    std::function<std::int64_t()> localNowNs;
    // Wall time: nanoseconds since 1970-01-01 00:00 UTC.
    std::function<std::int64_t()> wallNowNs;
    // The offset to the Primary's clock can be trusted.
    std::function<bool()> clockHealthy;
    // Conversions with that offset, pinned at the limits instead of overflowing.
    std::function<std::int64_t(std::int64_t primaryNs)> localFromPrimaryNs;
    std::function<std::int64_t(std::int64_t localNs)> primaryFromLocalNs;
    // Runs the action on the main thread at the local instant; dropped when the link goes down.
    std::function<void(std::int64_t atLocalNs, Action action)> scheduleAt;
};

// The application's: the clock channel's offset and the real-time deadline scheduler.
SyncTimeBase syncTimeBaseOf(SyncClock& clock, SyncScheduler& scheduler);

// Before start-up installs the application's: the real clocks with no offset to a Primary
// (never healthy), and actions at an instant on the application's scheduler.
SyncTimeBase unpairedTimeBase();

// Nanoseconds since 1970 of the realtime clock.
std::int64_t wallClockNowNs();

}  // namespace orvelo
