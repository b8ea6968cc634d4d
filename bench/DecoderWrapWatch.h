#pragma once

// Watches a looping run from beside it: how long each wrap kept the decoder (from the
// clip's last frame queued until its reader stood at IN again) and how low the frame
// queue ran, so that a wrap's cost can be set against the queue's depth even where a
// loaded machine hides it from the missed slots.

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/DecodedFrameQueue.h"
#include "engine/playback/PlaybackRun.h"

namespace orvelo::engine::bench {

class DecoderWrapWatch {
public:
    struct Report {
        int wraps = 0;
        double longestWrapMs = 0;
        double meanWrapMs = 0;
        // The longest between two frames queued in one pass (a full queue paces it).
        double longestFrameGapMs = 0;
        int lowestQueueLevel = 0;
        // The same within a second of a wrap: what the wraps themselves took out of it.
        int lowestQueueLevelAfterWrap = 0;
    };

    DecoderWrapWatch(const PlaybackRun& run, const DecodedFrameQueue& queue);
    ~DecoderWrapWatch();
    DecoderWrapWatch(const DecoderWrapWatch&) = delete;
    DecoderWrapWatch& operator=(const DecoderWrapWatch&) = delete;

    // Stops watching; what was seen until then.
    Report finish();

private:
    void watch();

    const PlaybackRun& run_;
    const DecodedFrameQueue& queue_;
    std::atomic<bool> stop_{false};
    Report report_;
    std::thread thread_;
};

}  // namespace orvelo::engine::bench
