#pragma once

// The pictures written to the output that the on-screen preview has not drawn yet. The
// emit thread appends, the preview drains once per display refresh; the owner's preview
// mutex guards every call. Nobody drawing (no drain for half a second) empties it, and
// it never holds more than eight pictures.

#include <atomic>
#include <cstdint>

#include "engine/base/PixelBuffer.h"
#include "engine/base/RingBuffer.h"

namespace orvelo::engine {

class PreviewFifo {
public:
    static constexpr int kMaxEntries = 8;
    static constexpr double kUndrainedLimitSeconds = 0.5;

    // A null picture is ignored.
    void push(const RetainedPixelBuffer& picture, double nowSeconds);
    // Moves the queued pictures, oldest first, into `out` (each reference becomes the
    // caller's) after dropping the oldest beyond `max`; a negative `max` drops nothing.
    // `out` holds at least min(max, kMaxEntries) entries. Returns the number moved.
    int drain(PixelBuffer** out, int max, double nowSeconds);
    void clear() { entries_.clear(); }

    int size() const { return int(entries_.size()); }
    // Pictures dropped unseen, over the player's life.
    int64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    RingBuffer<RetainedPixelBuffer> entries_{kMaxEntries + 1};
    double lastDrainSeconds_ = 0;
    std::atomic<int64_t> dropped_{0};
};

}  // namespace orvelo::engine
