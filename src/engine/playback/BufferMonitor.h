#pragma once

// One player's playback statistics behind the "[BUFFER-MONITOR]" lines: frames the
// emit thread finished, end-of-stream underruns, the instantaneous output rate, and the
// rate a run actually put out and the frames its output device dropped, which its final
// line reports.
// Run starts come from the caller's thread, drops from the emit and reverse threads, the
// rest from the emit thread.
//
// No lock: atomics.

#include <atomic>
#include <cstdint>

#include "engine/base/SteadyClock.h"

namespace orvelo::engine {

class BufferMonitor {
public:
    explicit BufferMonitor(const SteadyClock& clock = systemSteadyClock()) : clock_(clock) {}

    void runStarted();
    void runEnded();
    // Play goes on after a pause: the time paused is no frame interval.
    void playResumed();
    // `primed`: written at once to fill the output's queue ahead of its clock. Neither the
    // time since the frame before nor the wait of the first frame after it for a free slot
    // measures the output's rate: the measure starts again at that frame.
    void onFrameProcessed(bool primed);
    void countUnderrun(const char* stream);
    // Frames the output device dropped during the run, counted by the device since the last
    // restart of its count: whoever restarts it mid-run hands its count over first.
    void countDrops(uint64_t frames);

    int64_t framesProcessed() const { return framesProcessed_.load(); }
    int64_t underruns() const { return underruns_.load(); }
    bool active() const { return active_.load(); }
    // Frames dropped in the current (or last) run.
    int64_t framesDropped() const { return framesDropped_.load(); }
    double currentFps() const { return currentFps_.load(); }
    // Frames per second over the current (or last) run's played time, from its first frame
    // to its last, pauses and priming left out; 0 before two frames.
    double runFps() const;

private:
    const SteadyClock& clock_;
    std::atomic<int64_t> framesProcessed_{0};
    std::atomic<int64_t> framesDropped_{0};
    std::atomic<int64_t> underruns_{0};
    std::atomic<bool> active_{false};
    std::atomic<int64_t> startTimeNs_{0};
    std::atomic<int64_t> lastFrameTimeNs_{0};
    std::atomic<double> currentFps_{0};
    // The next frame closes an interval of played time (false at a run's start, after a pause
    // and after priming).
    std::atomic<bool> intervalOpen_{false};
    std::atomic<int64_t> runIntervals_{0};
    std::atomic<int64_t> runPlayedNs_{0};
};

}  // namespace orvelo::engine
