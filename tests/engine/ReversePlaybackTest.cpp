// Reverse play on a frame-numbered long-GOP clip: which frames reach the output, in what
// order, where reverse play stops, and how forward play continues from it. Frame numbers
// are read back from the picture band of what the sink was given.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AjaSinkRig.h"
#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/PlayerParts.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::tenSecondClip;

std::vector<int64_t> writtenSince(test::RecordingSinkLog& log, size_t from) {
    const auto all = test::writtenFrameNumbers(log);
    return {all.begin() + std::ptrdiff_t(from), all.end()};
}

std::vector<int64_t> descending(int64_t from, int64_t to, int64_t step) {
    std::vector<int64_t> frames;
    for (int64_t frame = from; frame >= to; frame -= step) frames.push_back(frame);
    return frames;
}

// As descending() down to the clip's first frame, which ends the run also when `step` passes
// over it.
std::vector<int64_t> descendingToFirstFrame(int64_t from, int64_t step) {
    std::vector<int64_t> frames = descending(from, 0, step);
    if (frames.back() != 0) frames.push_back(0);
    return frames;
}

// One reverse run: where it starts, its step, and the frames it must show, in order.
struct ReverseRun {
    const char* name;
    int64_t from;
    int step;
    std::vector<int64_t> shown;
};

// Runs each reverse run on the clip and checks what reached the output; the playhead and the
// picture left up must be the last frame shown.
void expectReverseRuns(const std::string& clip, const std::vector<ReverseRun>& runs) {
    auto recorded = test::loadWithRecordingSink(clip);
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    for (const ReverseRun& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_TRUE(player.seekToFrame(run.from));
        const size_t from = test::writtenCount(*recorded.log);
        player.startReverse(run.step);
        ASSERT_TRUE(test::waitUntil([&] { return !player.isReversing(); }));
        EXPECT_EQ(writtenSince(*recorded.log, from), run.shown);
        EXPECT_EQ(player.getCurrentFrameNumber(), run.shown.empty() ? run.from : run.shown.back());
        if (!run.shown.empty()) {
            EXPECT_EQ(test::readFrameBand(*player.getCurrentFrameAsPixelBuffer()), run.shown.back());
        }
    }
}

TEST(ReversePlayback, ShowsEveryStepthFrameBackToTheClipsStart) {
    expectReverseRuns(tenSecondClip(),
                      {
                          // Batches of 16 end at 59, 43, 27 and 11, across the key frames at 50 and 25.
                          {"step 1 across key frames", 60, 1, descending(59, 0, 1)},
                          {"step 2", 40, 2, descending(38, 0, 2)},
                          // The only batch is clamped to start at 0: frames 0, 3 and 6 are kept, 7 is not.
                          {"step 3 clamped at the start", 10, 3, {6, 3, 0}},
                          {"step 8, one frame per batch", 40, 8, {32, 24, 16, 8, 0}},
                          // A grid that passes over the clip's first frame still ends on it.
                          {"step 5 off the first frame's grid", 23, 5, {18, 13, 8, 3, 0}},
                          {"step 2 from an odd frame", 33, 2, descendingToFirstFrame(31, 2)},
                          {"already at the start", 0, 1, {}},
                      });
}

// A codec whose every picture is a key frame reads each kept picture on its own: the frames
// a step passes over are never decoded, and each picture still carries its own number.
TEST(ReversePlayback, AnIntraOnlyClipShowsEveryStepthFrameBack) {
    expectReverseRuns(test::testMediaPath(test::media::proRes4444Opaque()),
                      {
                          {"step 1", 40, 1, descending(39, 0, 1)},
                          // Within 15 steps of the start the stretch is counted from frame 0.
                          {"step 3 from frame 0", 40, 3, descending(36, 0, 3)},
                          {"step 8", 48, 8, {40, 32, 24, 16, 8, 0}},
                          {"step 8 off the first frame's grid", 45, 8, {37, 29, 21, 13, 5, 0}},
                      });
}

// A new step asked for while a run goes on takes over from the frame last shown, in the
// same run: a multiple of the step before from the frames it had decoded, any other step
// from frames decoded afresh. Every frame further back than the one before, by the step in
// force, down to the clip's start.
TEST(ReversePlayback, ANewStepGoesOnFromTheFrameShownInTheSameRun) {
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.seekToFrame(200));
    const size_t from = test::writtenCount(*recorded.log);
    const auto lastWritten = [&] {
        const std::vector<int64_t> frames = writtenSince(*recorded.log, from);
        return frames.empty() ? int64_t(200) : frames.back();
    };
    player.startReverse(2);
    // Up to a multiple, then to a step that is none, each once a few frames were shown.
    struct Change {
        int step;
        int64_t shownBy;
    };
    for (const Change change : {Change{4, 190}, Change{3, 150}}) {
        ASSERT_TRUE(test::waitUntil([&] { return lastWritten() <= change.shownBy; }));
        ASSERT_TRUE(player.isReversing()) << "the run is still going at the change to " << change.step;
        player.startReverse(change.step);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !player.isReversing(); }));

    const std::vector<int64_t> shown = writtenSince(*recorded.log, from);
    ASSERT_GT(shown.size(), size_t(10));
    EXPECT_EQ(shown.front(), 198);
    EXPECT_EQ(shown.back(), 0) << "the last stretch is counted from the clip's start";
    EXPECT_EQ(player.getCurrentFrameNumber(), 0);
    // The steps between frames, run by run: 2, 4 and 3, and where the grid of 3 from the
    // frame of the change meets the last stretch counted from frame 0, one shorter step.
    std::vector<int64_t> steps;
    for (size_t index = 1; index < shown.size(); ++index) {
        const int64_t back = shown[index - 1] - shown[index];
        if (steps.empty() || steps.back() != back) steps.push_back(back);
    }
    const std::vector<int64_t> expected{2, 4, 3};
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(std::vector<int64_t>(steps.begin(), steps.begin() + 3), expected);
    if (steps.size() > expected.size()) {
        EXPECT_LT(steps[3], 3);
        const std::vector<int64_t> lastStretch(steps.begin() + 4, steps.end());
        EXPECT_TRUE(lastStretch.empty() || lastStretch == std::vector<int64_t>{3});
    }
}

TEST(ReversePlayback, PacesAtTheClipsRate) {
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.seekToFrame(50));
    const auto started = std::chrono::steady_clock::now();
    player.startReverse(1);
    ASSERT_TRUE(test::waitUntil([&] { return !player.isReversing(); }));
    // 50 pictures at 25 fps: 2 s at the least, with room for a loaded machine above it.
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 10s);
}

TEST(ReversePlayback, StopLeavesTheShownFrameAndPlayContinuesFromIt) {
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.seekToFrame(200));
    const size_t from = test::writtenCount(*recorded.log);
    player.startReverse(1);
    ASSERT_TRUE(player.isReversing());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= from + 5; }));
    player.stopReverse();
    EXPECT_FALSE(player.isReversing());
    const auto reversed = writtenSince(*recorded.log, from);
    ASSERT_GE(reversed.size(), 5u);
    EXPECT_EQ(reversed, descending(199, reversed.back(), 1));
    const int64_t left = reversed.back();
    EXPECT_EQ(player.getCurrentFrameNumber(), left);
    EXPECT_EQ(test::readFrameBand(*player.getCurrentFrameAsPixelBuffer()), left);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(test::writtenCount(*recorded.log), from + reversed.size()) << "nothing is shown after the stop";

    const size_t beforePlay = test::writtenCount(*recorded.log);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= beforePlay + 5; }));
    player.stop();
    const auto played = writtenSince(*recorded.log, beforePlay);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(played[i], left + int64_t(i));
}

// A paused run keeps its decoder ahead of where reverse play goes: resuming starts over
// at the frame reverse play left on the output.
TEST(ReversePlayback, PlayAfterAPausedRunResumesWhereReverseLeft) {
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
    ASSERT_TRUE(player.loadVideoFile(tenSecondClip()));
    ASSERT_TRUE(player.seekToFrame(100));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 105; }));
    ASSERT_TRUE(test::pauseAndAwaitIt(player));

    const size_t from = test::writtenCount(*log);
    player.startReverse(1);
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= from + 20; }));
    ASSERT_TRUE(player.play());
    EXPECT_FALSE(player.isReversing()) << "forward play stops reverse play";
    const auto reversed = writtenSince(*log, from);
    const int64_t left = reversed.back();
    EXPECT_EQ(reversed, descending(reversed.front(), left, 1));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= from + reversed.size() + 5; }));
    player.stop();
    const auto resumed = writtenSince(*log, from + reversed.size());
    ASSERT_GE(resumed.size(), 5u);
    EXPECT_LE(std::abs(resumed.front() - left), 1) << "resumes at the frame reverse play left";
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(resumed[i], resumed[i - 1] + 1);
}

// Drains the preview queue as the window's preview does, a few times per frame, until
// reverse play has ended; the frame numbers of the pictures that came out, in order.
std::vector<int64_t> drainWhileReversing(VideoFilePlayer& player) {
    std::vector<int64_t> drained;
    std::array<PixelBuffer*, 8> slots{};
    for (;;) {
        const bool reversing = player.isReversing();
        const int moved = player.drainPreviewFrames(slots.data(), int(slots.size()), nullptr, nullptr);
        for (int index = 0; index < moved; ++index) {
            const RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(slots[size_t(index)]);
            drained.push_back(picture ? test::readFrameBand(*picture) : -1);
        }
        if (!reversing) return drained;
        std::this_thread::sleep_for(5ms);
    }
}

TEST(ReversePlayback, EveryPictureJoinsThePreviewQueueInTheOrderShown) {
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.seekToFrame(40));
    // The preview has been drawing all along: a queue nobody drains is let go.
    player.drainPreviewFrames(nullptr, 0, nullptr, nullptr);
    player.startReverse(1);
    EXPECT_EQ(drainWhileReversing(player), descending(39, 0, 1));
    EXPECT_EQ(test::readFrameBand(*player.getCurrentFrameAsPixelBuffer()), 0);
}

// A card running at twice the clip's rate: once reverse play has stopped, midway or at the
// clip's start, its drop count reads none.
TEST(ReversePlayback, TheOutputCountsNoDroppedFrames) {
    test::AjaSinkRig rig;
    std::unique_ptr<AJADeviceSink> sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize()) << sink->lastError();
    VideoFilePlayer player;
    player.setDefaultOutputFormat(1920, 1080, 50);
    player.setAJAOutputMode(true);
    player.parts().sink.installOpened(std::move(sink));
    ASSERT_TRUE(player.loadVideoFile(tenSecondClip()));

    VideoFilePlayer::DeviceMetrics metrics;
    const auto dropped = [&] {
        EXPECT_TRUE(player.getDeviceMetrics(metrics));
        return metrics.framesDropped;
    };
    const struct {
        const char* name;
        bool stopMidway;
    } cases[] = {{"stopped", true}, {"ran back to the start", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t from = c.stopMidway ? 200 : 60;
        ASSERT_TRUE(player.seekToFrame(from));
        player.startReverse(1);
        ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() <= from - 10; }));
        if (c.stopMidway) player.stopReverse();
        ASSERT_TRUE(test::waitUntil([&] { return !player.isReversing(); }));
        EXPECT_EQ(dropped(), 0u);
    }
}

TEST(ReversePlayback, StaysOffWithoutAClipOrAStep) {
    struct Case {
        const char* name;
        bool loaded;
        int32_t step;
    };
    const Case cases[] = {{"nothing loaded", false, 1}, {"step 0", true, 0}, {"negative step", true, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(tenSecondClip());
        ASSERT_TRUE(recorded.player);
        if (c.loaded) {
            ASSERT_TRUE(recorded.player->seekToFrame(50));
        } else {
            recorded.player->unloadFile();
        }
        const size_t from = test::writtenCount(*recorded.log);
        auto* handle = reinterpret_cast<orvelo_player*>(recorded.player.get());
        player_start_reverse(handle, c.step);
        EXPECT_FALSE(player_is_reversing(handle));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(test::writtenCount(*recorded.log), from);
        player_stop_reverse(handle);
    }
}

// Through the C interface, and a load while reversing ends the run before the clip goes.
TEST(ReversePlayback, CInterfaceRunsAndALoadEndsIt) {
    auto recorded = test::loadWithRecordingSink(tenSecondClip());
    ASSERT_TRUE(recorded.player);
    auto* handle = reinterpret_cast<orvelo_player*>(recorded.player.get());
    ASSERT_TRUE(player_seek_to_frame(handle, 150));
    player_start_reverse(handle, 1);
    EXPECT_TRUE(player_is_reversing(handle));
    ASSERT_TRUE(test::waitUntil([&] { return player_get_current_frame_number(handle) < 148; }));
    ASSERT_TRUE(recorded.player->loadVideoFile(tenSecondClip()));
    EXPECT_FALSE(player_is_reversing(handle));
    player_stop_reverse(handle);
    EXPECT_FALSE(player_is_reversing(handle));
}

}  // namespace
}  // namespace orvelo::engine
