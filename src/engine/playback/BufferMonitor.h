#pragma once

// One player's playback statistics behind the "[BUFFER-MONITOR]" lines: frames the
// emit thread finished, end-of-stream underruns and the instantaneous output rate.
// Run starts come from the caller's thread, the rest from the emit thread.
//
// No lock: atomics.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class BufferMonitor {
public:
    void runStarted();
    void runEnded();
    void onFrameProcessed();
    void countUnderrun(const char* stream);

    int64_t framesProcessed() const { return framesProcessed_.load(); }
    int64_t underruns() const { return underruns_.load(); }
    bool active() const { return active_.load(); }
    double currentFps() const { return currentFps_.load(); }

private:
    std::atomic<int64_t> framesProcessed_{0};
    // No engine path drops frames into it; reported at the end of every run.
    std::atomic<int64_t> framesDropped_{0};
    std::atomic<int64_t> underruns_{0};
    std::atomic<bool> active_{false};
    std::atomic<int64_t> startTimeNs_{0};
    std::atomic<int64_t> lastFrameTimeNs_{0};
    std::atomic<double> currentFps_{0};
};

}  // namespace orvelo::engine
