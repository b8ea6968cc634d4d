#pragma once

// One playback run's threads: the decoder thread that fills the frame queue and the
// emit thread that paces it out, the requests that stop them, the decoder's position
// and the depth the queue is given at the next start.
//
// No lock: the flags and positions are atomics shared by the caller's thread and both
// engine threads. Only the caller's thread starts and joins the threads.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/base/DecodedFrameQueue.h"
#include "engine/playback/PlaybackThread.h"

namespace orvelo::engine {

// How long a paused decoder or emit thread sleeps before it looks again.
inline constexpr std::chrono::milliseconds kPausedPoll{16};

class PlaybackRun {
public:
    // Clears the stop requests, marks the decoder alive (so that a play right after
    // this one is not taken for a stuck run) and starts both threads.
    void launch(std::function<void()> decoderBody, std::function<void()> emitBody);
    void requestStop();
    bool stopRequested() const { return stopRequested_; }
    bool decoderStopRequested() const { return decoderStopRequested_; }
    // For readers that check the request between reads.
    const std::atomic<bool>& decoderStopFlag() const { return decoderStopRequested_; }

    // Set by launch() and by the decoder thread itself, cleared when its loop ends.
    void setDecoderRunning(bool running) { decoderRunning_ = running; }
    bool decoderRunning() const { return decoderRunning_; }

    bool decoderActive() const { return decoderThread_.active(); }
    bool emitActive() const { return emitThread_.active(); }
    // Waits up to `patience` for the decoder thread to return; true once it has.
    bool awaitDecoderExit(std::chrono::milliseconds patience) const;
    // Waits for both threads without a time limit.
    void joinThreads();
    pthread_t emitThreadHandle() const { return emitThread_.handle(); }
    pthread_t decoderThreadHandle() const { return decoderThread_.handle(); }

    // The decoder thread marks its work on each frame (reading the clip's pictures and
    // sound, and queueing the frame), so that the emit thread can tell a source that
    // stopped answering from a decoder that is merely behind.
    void noteFrameWorkBegins(int64_t engineNs) { frameWorkSinceNs_ = engineNs; }
    void noteFrameWorkEnds() { frameWorkSinceNs_ = 0; }
    // The engine clock's time at which the frame work in progress began; 0 when none is.
    int64_t frameWorkSinceNs() const { return frameWorkSinceNs_; }

    // The number of the next frame the decoder queues.
    int64_t decoderPosition() const { return decoderPosition_; }
    void setDecoderPosition(int64_t frame) { decoderPosition_ = frame; }

    // The RAM buffer depth (2 to 256, clamped); returns the depth kept.
    int setBufferDepth(int depth);
    int bufferDepth() const { return bufferDepth_; }

private:
    PlaybackThread decoderThread_;
    PlaybackThread emitThread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> decoderStopRequested_{false};
    std::atomic<bool> decoderRunning_{false};
    std::atomic<int64_t> decoderPosition_{0};
    std::atomic<int64_t> frameWorkSinceNs_{0};
    std::atomic<int32_t> bufferDepth_{DecodedFrameQueue::kDefaultCapacity};
};

}  // namespace orvelo::engine
