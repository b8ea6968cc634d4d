#pragma once

// Counts a screen's refreshes as its refresh ticks arrive on the windowing side's
// thread, and lets the emit thread wait for a given count.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvelo::engine {

class RefreshCounter {
public:
    // One refresh; wakes every waiter.
    void tick();
    uint64_t count() const;
    // Starts again from 0 (a new window).
    void reset();
    // Until count() reaches target, limitNs passes, or wakeAll().
    void waitFor(uint64_t target, int64_t limitNs);
    void wakeAll();

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    uint64_t count_ = 0;
    // Bumped by wakeAll() so that waiters leave.
    uint64_t wakeGeneration_ = 0;
};

}  // namespace orvelo::engine
