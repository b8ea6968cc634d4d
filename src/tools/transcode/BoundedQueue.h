#pragma once

// A bounded hand-over between two threads of a conversion: the producer waits while it is
// full, the consumer while it is empty, and both give up as soon as the run is stopped.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace orvelo {

template <typename T>
class BoundedQueue {
public:
    // `stopped` is polled while waiting: the run's cancel is a flag nobody signals.
    BoundedQueue(std::size_t capacity, int producers, std::function<bool()> stopped)
        : capacity_(capacity), producers_(producers), stopped_(std::move(stopped)) {}

    // Waits for room. False, dropping the item, when the consumer has gone or the run stopped.
    bool push(T item) {
        std::unique_lock lock(mutex_);
        while (items_.size() >= capacity_ && !consumerGone_) {
            if (stopped_()) return false;
            changed_.wait_for(lock, kPoll);
        }
        if (consumerGone_ || stopped_()) return false;
        items_.push_back(std::move(item));
        changed_.notify_all();
        return true;
    }

    // Waits for an item. None once every producer has finished and all is taken, or when the
    // run stopped.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        while (items_.empty() && producers_ > 0) {
            if (stopped_()) return std::nullopt;
            changed_.wait_for(lock, kPoll);
        }
        if (items_.empty() || stopped_()) return std::nullopt;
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
    static constexpr std::chrono::milliseconds kPoll{10};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    const std::size_t capacity_;
    int producers_;
    bool consumerGone_ = false;
    std::function<bool()> stopped_;
};

}  // namespace orvelo
