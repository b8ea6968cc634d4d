/*
 * Counts refresh ticks and lets threads sleep until a count is reached, a limit passes or they are
 * woken. The count and the wake generation share one mutex, which is released before waiters are
 * notified.
 */
#include "engine/output/display/RefreshCounter.h"

#include <chrono>

namespace orvelo::engine {

void RefreshCounter::tick() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    condition_.notify_all();
}

uint64_t RefreshCounter::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void RefreshCounter::reset() {
    std::lock_guard lock(mutex_);
    count_ = 0;
}

void RefreshCounter::waitFor(uint64_t target, int64_t limitNs) {
    std::unique_lock lock(mutex_);
    // Compared with the value at entry, so a wakeAll() during this wait ends it, while an earlier
    // one does not.
    const uint64_t generation = wakeGeneration_;
    condition_.wait_for(lock, std::chrono::nanoseconds(limitNs),
                        [&] { return count_ >= target || wakeGeneration_ != generation; });
}

void RefreshCounter::wakeAll() {
    {
        std::lock_guard lock(mutex_);
        ++wakeGeneration_;
    }
    condition_.notify_all();
}

}  // namespace orvelo::engine
