/*
 * Holds the output's current picture and a queue for the preview under one mutex, so a drain sees
 * both from the same publication. Publishing queues the caught-up pictures first, which keeps them
 * ahead of the one now on the output.
 */
#include "engine/output/preview/PreviewFeed.h"

#include "engine/base/EngineClock.h"

namespace orvelo::engine {

void PreviewFeed::show(const RetainedPixelBuffer& picture) {
    std::lock_guard lock(mutex_);
    current_ = picture;
}

void PreviewFeed::publish(std::span<const RetainedPixelBuffer> caughtUp, const RetainedPixelBuffer& onOutput,
                          bool queueOnOutput) {
    std::lock_guard lock(mutex_);
    for (const RetainedPixelBuffer& picture : caughtUp) fifo_.push(picture, engineClockSeconds());
    current_ = onOutput;
    if (queueOnOutput) fifo_.push(onOutput, engineClockSeconds());
}

void PreviewFeed::clear() {
    std::lock_guard lock(mutex_);
    current_.reset();
    fifo_.clear();
}

RetainedPixelBuffer PreviewFeed::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

int PreviewFeed::drain(PixelBuffer** out, int max, PixelBuffer** current) {
    std::lock_guard lock(mutex_);
    const int moved = fifo_.drain(out, max, engineClockSeconds());
    // The temporary copy takes a reference of its own and detach() hands it to the caller, while
    // current_ keeps its own.
    if (current != nullptr) *current = RetainedPixelBuffer(current_).detach();
    return moved;
}

}  // namespace orvelo::engine
