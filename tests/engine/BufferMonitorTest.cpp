// The rate a play's final statistics line reports: frames over the time they were played,
// on a clock the test moves, so output jitter, a slow start, priming, pauses and earlier
// runs cannot make it read a rate the output never ran at.

#include <gtest/gtest.h>

#include <vector>

#include "ManualSteadyClock.h"
#include "engine/playback/BufferMonitor.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::ManualSteadyClock;

constexpr int64_t kMs = 1'000'000;

// Frames put out after the given gaps, in nanoseconds, each waiting for the output's clock.
void play(BufferMonitor& monitor, ManualSteadyClock& clock, const std::vector<int64_t>& gapsNs) {
    for (const int64_t gap : gapsNs) {
        clock.advance(gap);
        monitor.onFrameProcessed(false);
    }
}

// Frames written at once to fill the output's queue.
void prime(BufferMonitor& monitor, int frames) {
    for (int i = 0; i < frames; ++i) monitor.onFrameProcessed(true);
}

std::vector<int64_t> repeated(int64_t gapNs, int count) { return std::vector<int64_t>(size_t(count), gapNs); }

std::vector<int64_t> afterFirst(int64_t firstGapNs, std::vector<int64_t> gaps) {
    gaps.insert(gaps.begin(), firstGapNs);
    return gaps;
}

std::vector<int64_t> jittered50fps() {
    std::vector<int64_t> gaps;
    for (int i = 0; i < 50; ++i) gaps.insert(gaps.end(), {24 * kMs, 16 * kMs});
    return gaps;
}

TEST(BufferMonitor, RunRateIsFramesOverThePlayedTime) {
    const struct {
        const char* name;
        // From the run's start to its first frame.
        int64_t firstFrameNs;
        // Of the first frames, those written at once to fill the output's queue.
        int primed;
        // Between the paced frames that follow.
        std::vector<int64_t> gapsNs;
        double fps;
    } cases[] = {
        {"a 50 fps play whose output jitters, ending on a short interval", 20 * kMs, 0, jittered50fps(), 50.0},
        {"a slow first frame is no frame interval", 400 * kMs, 0, repeated(20 * kMs, 99), 50.0},
        {"29.97 fps, intervals of no whole millisecond", 0, 0, repeated(1'001'000'000 / 30, 299), 30000.0 / 1001},
        {"frames primed ahead of a 25 fps output, the first paced one waiting for them", 10 * kMs, 3,
         afterFirst(120 * kMs, repeated(40 * kMs, 46)), 25.0},
        {"a single frame has no rate", 20 * kMs, 0, {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualSteadyClock clock;
        BufferMonitor monitor(clock);
        monitor.runStarted();
        clock.advance(c.firstFrameNs);
        if (c.primed > 0)
            prime(monitor, c.primed);
        else
            play(monitor, clock, {0});
        play(monitor, clock, c.gapsNs);
        EXPECT_NEAR(monitor.runFps(), c.fps, 1e-3);
    }
}

TEST(BufferMonitor, PausesAndEarlierRunsStayOutOfTheFinalLine) {
    ManualSteadyClock clock;
    BufferMonitor monitor(clock);
    log::Recorder recorder;

    // A 25 fps run whose device dropped frames before and after a restart of its count, then
    // a 50 fps run with a pause in it and no drop.
    monitor.runStarted();
    play(monitor, clock, repeated(40 * kMs, 25));
    monitor.countDrops(3);
    play(monitor, clock, repeated(40 * kMs, 25));
    monitor.countDrops(2);
    monitor.runEnded();
    EXPECT_TRUE(recorder.contains("[BUFFER-MONITOR] Playback STOPPED - Final stats: FPS=25.0, Dropped=5"));

    recorder.clear();
    monitor.runStarted();
    play(monitor, clock, repeated(20 * kMs, 50));
    clock.advance(3000 * kMs);
    monitor.playResumed();
    clock.advance(60 * kMs);
    prime(monitor, 2);
    play(monitor, clock, afterFirst(50 * kMs, repeated(20 * kMs, 49)));
    monitor.runEnded();
    EXPECT_TRUE(recorder.contains("[BUFFER-MONITOR] Playback STOPPED - Final stats: FPS=50.0, Dropped=0"))
        << recorder.lines().back();
    EXPECT_EQ(monitor.framesProcessed(), 152);
}

}  // namespace
}  // namespace orvelo::engine
