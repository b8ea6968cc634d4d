/*
 * Passes frames from producer to consumer under one mutex, with one condition variable for room
 * and one for items. Frames are exchanged with the ring's slots instead of copied, so each push
 * hands the producer a spent frame and each pop leaves the consumer's old one behind. Waits
 * re-check their predicate under the mutex, and shutdown ends them all while queued items can
 * still be taken.
 */
#include "engine/base/DecodedFrameQueue.h"

#include <algorithm>
#include <utility>

namespace orvelo::engine {

bool DecodedFrameQueue::push(DecodedFrame&& item) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return isShutdown_ || int(items_.size()) < capacity_; });
    if (isShutdown_) {
        // Takes the frame from the caller, so that its picture is released on return.
        DecodedFrame released(std::move(item));
        return false;
    }
    items_.exchangeBack(item);
    notEmpty_.notify_one();
    return true;
}

// Shutdown is tested first, then room: a pending wake gives Woken only if the queue is still full,
// otherwise the item is pushed. Each call uses up the wake, whatever it returns.
DecodedFrameQueue::Push DecodedFrameQueue::pushUnlessWoken(DecodedFrame& item) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return isShutdown_ || producerWoken_ || int(items_.size()) < capacity_; });
    producerWoken_ = false;
    if (isShutdown_) return Push::Closed;
    if (int(items_.size()) >= capacity_) return Push::Woken;
    items_.exchangeBack(item);
    notEmpty_.notify_one();
    return Push::Pushed;
}

void DecodedFrameQueue::wakeProducer() {
    std::lock_guard lock(mutex_);
    // Kept as a flag, so that a wake sent while the producer is not waiting still reaches its next
    // pushUnlessWoken.
    producerWoken_ = true;
    notFull_.notify_all();
}

bool DecodedFrameQueue::waitForRoom() {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return isShutdown_ || int(items_.size()) < capacity_; });
    return !isShutdown_;
}

bool DecodedFrameQueue::pop(DecodedFrame& out) {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return isShutdown_ || !items_.empty(); });
    // Empty after the wait means shutdown; items still queued are delivered first.
    if (items_.empty()) return false;
    takeFront(out);
    notFull_.notify_one();
    return true;
}

DecodedFrameQueue::Pop DecodedFrameQueue::popBefore(DecodedFrame& out, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    notEmpty_.wait_until(lock, deadline, [&] { return isShutdown_ || !items_.empty(); });
    if (items_.empty()) return isShutdown_ ? Pop::Closed : Pop::Empty;
    takeFront(out);
    notFull_.notify_one();
    return Pop::Taken;
}

bool DecodedFrameQueue::waitUntilFull(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    notEmpty_.wait_until(lock, deadline, [&] { return isShutdown_ || fullOrEndingLocked(); });
    return fullOrEndingLocked();
}

bool DecodedFrameQueue::waitForItem(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Shutdown also ends the wait successfully, so emptiness is tested again.
    return notEmpty_.wait_until(lock, deadline, [&] { return isShutdown_ || !items_.empty(); }) && !items_.empty();
}

bool DecodedFrameQueue::fullOrEndingLocked() const {
    // Nothing follows an end marker, so a queue holding one fills no further.
    return int(items_.size()) >= capacity_ || (!items_.empty() && items_[items_.size() - 1].isEndMarker());
}

bool DecodedFrameQueue::tryPop(DecodedFrame& out) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    takeFront(out);
    notFull_.notify_one();
    return true;
}

void DecodedFrameQueue::takeFront(DecodedFrame& out) {
    // Released before the exchange; otherwise the spent picture would sit in a ring slot until the
    // producer got it back.
    out.picture.reset();
    items_.exchangeFront(out);
}

bool DecodedFrameQueue::peekFrontKind(DecodedFrame::Kind& out) const {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    out = items_[0].kind;
    return true;
}

bool DecodedFrameQueue::peekFront(DecodedFrame::Kind& kind, int64_t& frameNumber) const {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    kind = items_[0].kind;
    frameNumber = items_[0].frameNumber;
    return true;
}

bool DecodedFrameQueue::frontIsFrameBefore(int64_t generation) const {
    std::lock_guard lock(mutex_);
    return !items_.empty() && items_[0].kind == DecodedFrame::Kind::Frame && items_[0].generation < generation;
}

void DecodedFrameQueue::drain() {
    // The pictures go back to their pools outside the lock.
    RingBuffer<DecodedFrame> released(kDefaultCapacity);
    {
        std::lock_guard lock(mutex_);
        // Exchanges the whole ring, so the audio storage in its free slots goes along with the
        // queued frames.
        std::swap(released, items_);
        notFull_.notify_all();
    }
}

void DecodedFrameQueue::shutdown() {
    std::lock_guard lock(mutex_);
    isShutdown_ = true;
    notFull_.notify_all();
    notEmpty_.notify_all();
}

// Clears the flags only: items left from before the shutdown stay queued unless drain is called. A
// wake left over from the earlier run is forgotten.
void DecodedFrameQueue::reopen() {
    std::lock_guard lock(mutex_);
    isShutdown_ = false;
    producerWoken_ = false;
}

void DecodedFrameQueue::setCapacity(int capacity) {
    std::lock_guard lock(mutex_);
    // Lowering it drops nothing: with 10 items and a new capacity of 4, pushes wait until only 3
    // are left.
    capacity_ = std::max(capacity, kMinimumCapacity);
    notFull_.notify_all();
}

int DecodedFrameQueue::size() const {
    std::lock_guard lock(mutex_);
    return int(items_.size());
}

int DecodedFrameQueue::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

bool DecodedFrameQueue::isShutdown() const {
    std::lock_guard lock(mutex_);
    return isShutdown_;
}

}  // namespace orvelo::engine
