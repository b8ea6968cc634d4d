#pragma once

// A bounded hand-over between two threads of a conversion: the producer waits while it is
// full, the consumer while it is empty, and both give up as soon as the run is halted.

#include "tools/transcode/TranscodeRun.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace orvelo {

template <typename T>
class BoundedQueue {
public:
    BoundedQueue(std::size_t capacity, int producers, TranscodeRun& run)
        : capacity_(capacity), producers_(producers), run_(run) {
        run_.whenStopped([this] {
            std::lock_guard lock(mutex_);
            changed_.notify_all();
        });
    }

    // Waits for room. False, dropping the item, when the consumer has gone or the run halted.
    bool push(T item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return items_.size() < capacity_ || consumerGone_ || run_.halted(); });
        if (consumerGone_ || run_.halted()) return false;
        items_.push_back(std::move(item));
        changed_.notify_all();
        return true;
    }

    // Waits for an item. None once every producer has finished and all is taken, or when the
    // run halted.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !items_.empty() || producers_ == 0 || run_.halted(); });
        if (items_.empty() || run_.halted()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return item;
    }

    // One producer has no more items.
    void finishProducing() {
        std::lock_guard lock(mutex_);
        --producers_;
        changed_.notify_all();
    }

    // The consumer takes no more: what is queued and pushed later is dropped.
    void stopConsuming() {
        std::lock_guard lock(mutex_);
        consumerGone_ = true;
        items_.clear();
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    const std::size_t capacity_;
    int producers_;
    bool consumerGone_ = false;
    TranscodeRun& run_;
};

}  // namespace orvelo
