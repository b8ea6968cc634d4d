#pragma once

// What the external display measures of its feed: the rate and regularity of the frames
// the emit thread writes, and the frames a gap in that feed left out. A gap of half a
// second or more is a pause, not a loss: it restarts the measurement and counts nothing.
//
// Threads: record() on the emit thread; the resets and reads from any thread (atomics).

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class DisplayFeedMeter {
public:
    // One frame written at `now` (seconds on the host clock). `refreshReturned`: the wait
    // before it added a refresh on purpose, which is not a gap in the feed.
    void record(double now, double frameSeconds, double fps, double refreshHz, bool refreshReturned);

    double observedFPS() const { return observedFPS_.load(); }
    double observedSmoothness() const { return observedSmoothness_.load(); }
    uint64_t framesWritten() const { return framesWritten_.load(); }
    uint64_t framesDropped() const { return framesDropped_.load(); }

    void resetDropBaseline();
    void suppressDropReporting(int frames);
    void armWarmup(int frames);

private:
    std::atomic<double> observedFPS_{0};
    std::atomic<double> observedSmoothness_{1.0};
    std::atomic<uint64_t> framesWritten_{0};
    std::atomic<uint64_t> framesDropped_{0};
    std::atomic<int32_t> warmupFrames_{0};
    std::atomic<int32_t> dropReportSuppress_{0};
    std::atomic<double> meanInterval_{0};
    std::atomic<double> lastWriteTime_{0};
};

}  // namespace orvelo::engine
