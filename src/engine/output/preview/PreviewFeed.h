#pragma once

// The picture now on the output and the pictures written but not yet drawn by the
// on-screen preview. The emit thread publishes as frames reach the output; the parked
// frame and a stopped seek put a single picture up; the application's preview drains.
//
// Lock: the preview mutex guards both. It is taken inside the media mutex and outside
// the sink mutex.

#include <mutex>
#include <span>

#include "engine/base/PixelBuffer.h"
#include "engine/output/preview/PreviewFifo.h"

namespace orvelo::engine {

class PreviewFeed {
public:
    // `picture` is now on the output; the preview queue is left alone.
    void show(const RetainedPixelBuffer& picture);
    // The emit thread's publication: pictures caught up with (null ones are skipped)
    // join the preview queue, then `onOutput` becomes the current picture, and joins
    // the queue too when `queueOnOutput`.
    void publish(std::span<const RetainedPixelBuffer> caughtUp, const RetainedPixelBuffer& onOutput,
                 bool queueOnOutput);
    // No current picture and nothing queued.
    void clear();
    // The picture now on the output, with a reference of the caller's own.
    RetainedPixelBuffer current() const;
    // Moves up to `max` queued pictures into `out` (see PreviewFifo::drain); `current`,
    // when not null, gets the picture now on the output with a reference of the caller's.
    int drain(PixelBuffer** out, int max, PixelBuffer** current);

private:
    mutable std::mutex mutex_;
    RetainedPixelBuffer current_;
    PreviewFifo fifo_;
};

}  // namespace orvelo::engine
