// Playing real clips through the engine's threads: frames read back from the picture
// band of what reached the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "SchedulingJitterProbe.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::clip25;

std::atomic<int> gEndedCalls{0};
void countEnded() { ++gEndedCalls; }

// The numbers written from `from` on, in order.
std::vector<int64_t> numbersFrom(test::RecordingSinkLog& log, size_t from) {
    const auto all = test::writtenFrameNumbers(log);
    return {all.begin() + std::min(from, all.size()), all.end()};
}

// Plays the loaded clip from the start and answers the seconds until its end was
// reported; a negative answer when play failed or no end came within 20 s.
double secondsToEndOfClip(VideoFilePlayer& player) {
    gEndedCalls = 0;
    player.setVideoEndedCallback(countEnded);
    const auto start = std::chrono::steady_clock::now();
    if (!player.play() || !test::waitUntil([&] { return gEndedCalls > 0; }, 20s)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Playback, TheBuiltInPreviewIsPacedAtTheClipRateOnceLoaded) {
    // No test sink: loading configures the player's own preview sink for the clip.
    const std::string path = clip25(2);
    VideoFilePlayer player;
    ASSERT_TRUE(player.loadVideoFile(path));
    const double elapsed = secondsToEndOfClip(player);
    ASSERT_GE(elapsed, 0.0);
    EXPECT_GT(elapsed, 1.9) << "50 frames at 25 fps take two seconds";
    EXPECT_LT(elapsed, 4.0);
}

TEST(Playback, TenSecondClipPlaysIntoThePreviewInRealTime) {
    const std::string path = clip25(10);
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
    ASSERT_TRUE(player.loadVideoFile(path));
    const orvelo::test::SchedulingJitterProbe probe;
    const double elapsed = secondsToEndOfClip(player);
    const double heldBack = std::chrono::duration<double>(probe.longestTotalWait()).count();
    ASSERT_GE(elapsed, 0.0);
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 2s));
    std::this_thread::sleep_for(50ms);

    EXPECT_EQ(gEndedCalls, 1);
    EXPECT_EQ(player.getCurrentFrameNumber(), 249);
    const auto written = test::writtenFrameNumbers(*log);
    ASSERT_EQ(written.size(), 250u);
    for (int64_t i = 0; i < 250; ++i) ASSERT_EQ(written[size_t(i)], i);
    // 250 frame slots at 25 fps, and no sooner; later only by what the machine held a thread
    // of the player back from the processors.
    EXPECT_GT(elapsed, 9.8);
    EXPECT_LT(elapsed, 11.5 + heldBack) << "held back " << heldBack << " s";
    // At the end, play does nothing until the operator rewinds.
    log::Recorder recorder;
    EXPECT_FALSE(player.play());
    EXPECT_TRUE(recorder.contains("[PLAY] At end of clip (frame 249 of 250); play is a no-op. Press Q to rewind."));
    ASSERT_TRUE(player.seekToFrame(0));
    EXPECT_TRUE(player.play());
    player.stop();
}

TEST(Playback, APlayIntoThePreviewWaitsForTheQueueToFillAsOnADevice) {
    // The decoder is slowest over a clip's first frames: the preview, as a device, starts
    // once the frames decoded ahead can carry it over them.
    const std::string path = clip25(3);
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
    ASSERT_TRUE(player.loadVideoFile(path));
    log::Recorder recorder;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 1; }));
    const int capacity = player.parts().frameQueue.capacity();
    const std::string full = log::format("[EMIT] cold start: %d of %d frames decoded ahead in ", capacity, capacity);
    const std::vector<std::string> lines = recorder.linesTagged("[EMIT]");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(full);
    })) << "the first frame left with the queue full";
    player.stop();
}

// The fill before a play's first frame lasts while the decoder keeps delivering: media
// slow but steady is waited for past a second until the queue is full, and so is a first
// picture that takes more than a second (a UHD clip's frame threads each begin theirs on
// fresh memory before the first comes out); media that stops giving pictures is given up
// a second after the last one came; media slow throughout is given up at five seconds in all.
TEST(Playback, TheFillBeforeTheFirstFrameLastsWhilePicturesKeepComing) {
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // The play's reads from `firstSlowRead` (from 1) on take `readTime`, `slowReads` of them.
        int firstSlowRead;
        int slowReads;
        std::chrono::milliseconds readTime;
        bool full;
        double leastMs;
        double mostMs;
    };
    const Case cases[] = {
        {"slow but steady: waited for past a second, until full", 1, 12, 150ms, true, 1000, kUnbounded},
        {"first picture late: waited for past a second, until full", 1, 1, 1500ms, true, 1500, kUnbounded},
        {"stops giving pictures: given up a second after the last", 4, 1, 4000ms, false, 1000, 3500},
        {"slow throughout: given up at five seconds in all", 1, std::numeric_limits<int>::max(), 450ms, false, 5000,
         7000},
    };
    const std::string path = clip25(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFilePlayer player;
        auto log = std::make_shared<test::RecordingSinkLog>();
        player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
        ASSERT_TRUE(player.loadVideoFile(path));
        auto reads = std::make_shared<std::atomic<int>>(0);
        ScopedReaderFaults slowMedia([reads, c](const ReaderCallSite& site) -> ReaderFaultAction {
            if (site.call != ReaderCall::Read) return {};
            const int read = ++*reads;
            if (read < c.firstSlowRead || read - c.firstSlowRead >= c.slowReads) return {};
            return {ReaderFault::Stall, c.readTime};
        });
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return test::coldStartFill(recorder).has_value(); }, 20s));
        const test::ColdStartFill fill = *test::coldStartFill(recorder);
        player.stop();
        EXPECT_EQ(fill.gaveUp, !c.full);
        EXPECT_EQ(fill.decoded == fill.capacity, c.full) << fill.decoded << " of " << fill.capacity;
        EXPECT_GE(fill.waitedMs, c.leastMs);
        EXPECT_LT(fill.waitedMs, c.mostMs);
    }
}

TEST(Playback, PauseHoldsAndResumeContinuesWithoutLosingFrames) {
    const std::string path = clip25(3);
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
    ASSERT_TRUE(player.loadVideoFile(path));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 10; }));
    ASSERT_TRUE(test::pauseAndAwaitIt(player));
    EXPECT_FALSE(player.pause());
    const size_t heldAt = test::writtenCount(*log);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(test::writtenCount(*log), heldAt) << "nothing is written while paused";
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.getCurrentFrameNumber(), int64_t(heldAt) - 1);

    EXPECT_TRUE(player.play()) << "play while paused resumes";
    EXPECT_FALSE(player.play()) << "play while playing does nothing";
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    const auto written = test::writtenFrameNumbers(*log);
    ASSERT_EQ(written.size(), 75u);
    for (int64_t i = 0; i < 75; ++i) ASSERT_EQ(written[size_t(i)], i);
}

TEST(Playback, StopEndsTheRunAndRewinds) {
    auto recorded = test::loadWithRecordingSink(clip25(3));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    recorded.sink->holdWaits(true);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return player.parts().frameQueue.size() >= 10; }));
    EXPECT_TRUE(player.stop());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.parts().run.emitActive());
    EXPECT_FALSE(player.parts().run.decoderActive());
    EXPECT_EQ(player.getCurrentFrameNumber(), 0);
    int level = -1;
    int capacity = -1;
    player.getRamBufferStatus(level, capacity);
    EXPECT_EQ(level, 0);
    const size_t written = test::writtenCount(*recorded.log);
    recorded.sink->holdWaits(false);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(test::writtenCount(*recorded.log), written);
}

TEST(Playback, LoopingRestartsAtTheStartOrAtTrimIn) {
    struct Case {
        const char* name;
        double seconds;
        int64_t trimIn;
        int64_t trimOut;
        int64_t lastBeforeLoop;
        int64_t loopStart;
        const char* logLine;
    };
    const Case cases[] = {
        {"whole clip", 2, -1, -1, 49, 0, "[DECODER] EOF \u2014 restarting for LOOP"},
        {"trim 100..200", 10, 100, 200, 199, 100, "[DECODER] trim-OUT reached, looping to IN=100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(clip25(c.seconds));
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        log::Recorder recorder;
        player.setLooping(true);
        player.setLoopRange(c.trimIn, c.trimOut);
        if (c.trimIn > 0) {
            ASSERT_TRUE(player.seekToFrame(c.trimIn));
        }
        const size_t from = test::writtenCount(*recorded.log);
        ASSERT_TRUE(player.play());
        const int64_t span = c.lastBeforeLoop - std::max<int64_t>(c.trimIn, 0) + 1;
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= from + size_t(span) + 10; }));
        player.stop();
        const auto written = numbersFrom(*recorded.log, from);
        const auto wrap = std::find(written.begin(), written.end(), c.lastBeforeLoop);
        ASSERT_NE(wrap, written.end());
        ASSERT_NE(wrap + 1, written.end());
        EXPECT_EQ(*(wrap + 1), c.loopStart);
        EXPECT_EQ(*(wrap + 2), c.loopStart + 1);
        EXPECT_TRUE(recorder.contains(c.logLine));
    }
}

TEST(Playback, FastForwardWritesEveryNthFrameWithTheLastFramesAudio) {
    for (const int rate : {2, 3, 8, 32}) {
        SCOPED_TRACE(rate);
        auto recorded = test::loadWithRecordingSink(clip25(4));
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        player.setPlaybackRate(rate);
        ASSERT_TRUE(test::playFromFullQueue(player));
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
        const auto frames = recorded.log->framesSnapshot();
        ASSERT_GE(frames.size(), size_t(100 / rate));
        // Each write consumes `rate` frames and shows the newest of them.
        for (size_t i = 1; i + 1 < frames.size(); ++i) {
            ASSERT_EQ(frames[i].frameNumber - frames[i - 1].frameNumber, rate) << i;
            ASSERT_EQ(frames[i].audioBytes, 1920u * 64) << i;
        }
        EXPECT_EQ(frames[0].frameNumber, rate - 1);
    }
}

TEST(Playback, PlaybackRateIsClamped) {
    VideoFilePlayer player;
    for (const auto& [asked, stored] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {16, 16}, {40, 32}}) {
        player.setPlaybackRate(asked);
        EXPECT_EQ(player.playbackRate(), stored) << asked;
    }
}

TEST(Playback, EndOfClipWithTrimOutLeavesTheLastTrimmedFrame) {
    auto recorded = test::loadWithRecordingSink(clip25(10));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    player.setLoopRange(-1, 100);
    gEndedCalls = 0;
    player.setVideoEndedCallback(countEnded);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    EXPECT_EQ(gEndedCalls, 1);
    EXPECT_EQ(player.getCurrentFrameNumber(), 99);
    const auto written = test::writtenFrameNumbers(*recorded.log);
    ASSERT_EQ(written.size(), 100u);
    EXPECT_EQ(written.back(), 99);
}

}  // namespace
}  // namespace orvelo::engine
