// The emit thread's pacing decisions, against a device that reports the queue level and
// capacity a test scripts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PlaybackTestSupport.h"
#include "engine/base/EngineClock.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::twoSecondClip;

int waitCalls(test::RecordingSinkLog& log) {
    std::lock_guard lock(log.mutex);
    return log.waitCalls;
}

test::RecordedPlayer deviceWithQueue(const std::string& path, int32_t level, int32_t capacity) {
    test::RecordingSinkOptions options;
    options.bufferLevel = level;
    options.bufferCapacity = capacity;
    return test::loadWithRecordingSink(path, options);
}

TEST(EmitPacing, PrefillWritesUntilTheDeviceQueueIsFullWithoutWaiting) {
    // Level 3 of 12: 8 frames of room (one kept free), and not low enough for an emergency.
    auto recorded = deviceWithQueue(twoSecondClip(), 3, 12);
    ASSERT_TRUE(recorded.player);
    recorded.sink->holdWaits(true);
    ASSERT_TRUE(recorded.player->play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 8; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(test::writtenCount(*recorded.log), 8u) << "the ninth frame waits for a frame slot";
    recorded.sink->holdWaits(false);
    ASSERT_TRUE(test::waitUntil([&] { return !recorded.player->isPlaying(); }));
    EXPECT_EQ(test::writtenCount(*recorded.log), 50u);
}

TEST(EmitPacing, NearlyEmptyDeviceQueueIsRefilledWithoutWaiting) {
    // Level 2 of 12 is below a quarter: every frame goes out at once.
    auto recorded = deviceWithQueue(twoSecondClip(), 2, 12);
    ASSERT_TRUE(recorded.player);
    recorded.sink->holdWaits(true);
    ASSERT_TRUE(recorded.player->play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 50; }));
    recorded.sink->holdWaits(false);
    recorded.player->stop();
}

TEST(EmitPacing, NearlyFullDeviceQueueGetsOneExtraSlotThenRestsThirtyFrames) {
    // Level 11 of 12: no prefill, no emergency. 50 frames wait once each; the queue test
    // adds a wait at frames 1 and 32 (30 frames of rest between). At the end the 10
    // frames still ahead in the 11-deep display lag reach the output, one slot each,
    // and the last one stays up for one more slot: 50 + 2 + 10 + 1.
    auto recorded = deviceWithQueue(twoSecondClip(), 11, 12);
    ASSERT_TRUE(recorded.player);
    ASSERT_TRUE(recorded.player->play());
    ASSERT_TRUE(test::waitUntil([&] { return !recorded.player->isPlaying(); }));
    EXPECT_EQ(test::writtenCount(*recorded.log), 50u);
    EXPECT_EQ(waitCalls(*recorded.log), 63);
}

// Fixed output as the application sets it, at the clip's own raster so that the pictures
// pass the converter unchanged and keep their frame numbers.
void fixOutputAt(VideoFilePlayer& player, double rate) {
    const VideoFormatSpec raster =
        player.parts().sink.ask(VideoFormatSpec{}, [](const IDeviceSink& device) { return device.currentSpec(); });
    player.setDefaultOutputFormat(raster.width, raster.height, rate);
    player.setAJAOutputMode(true);
}

TEST(EmitPacing, UpsamplingRepeatsEachFrameWithItsAudioSplit) {
    struct Case {
        const char* name;
        test::MediaRecipe clip;
        double outputRate;
    };
    const Case cases[] = {
        {"25 to 50", test::frameNumberedClip("25", 2), 50.0},
        {"29.97 to 59.94", test::frameNumberedClip("30000/1001", 2), 60000.0 / 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(test::testMediaPath(c.clip));
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        fixOutputAt(player, c.outputRate);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
        const auto frames = recorded.log->framesSnapshot();
        ASSERT_GE(frames.size(), 100u);
        for (size_t i = 0; i + 1 < frames.size(); i += 2) {
            SCOPED_TRACE(i);
            ASSERT_EQ(frames[i].frameNumber, frames[i + 1].frameNumber);
            ASSERT_EQ(frames[i].frameNumber, int64_t(i / 2));
            const size_t first = frames[i].audioBytes / 64;
            const size_t second = frames[i + 1].audioBytes / 64;
            // Half each; an odd count gives the first write the extra sample frame.
            EXPECT_TRUE(first == second || first == second + 1);
            const size_t total = first + second;
            EXPECT_TRUE(total == 1920 || total == 1601 || total == 1602) << total;
        }
    }
}

TEST(EmitPacing, DecimationWritesEverySecondFrameWithBothFramesAudio) {
    auto recorded = test::loadWithRecordingSink(test::testMediaPath(test::frameNumberedClip("60000/1001", 2)));
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    fixOutputAt(player, 29.97);
    ASSERT_TRUE(test::playFromFullQueue(player));
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    const auto frames = recorded.log->framesSnapshot();
    ASSERT_GE(frames.size(), 59u);
    // The last write may find the clip's end instead of a second frame.
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frames[i].frameNumber, int64_t(2 * i + 1));
        const size_t sampleFrames = frames[i].audioBytes / 64;
        EXPECT_TRUE(sampleFrames == 1601 || sampleFrames == 1602) << sampleFrames;
    }
}

TEST(StartGate, FirstFrameLeavesAtTheFireInstant) {
    auto recorded = test::loadWithRecordingSink(twoSecondClip());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    // Held until the run is ready, then fired 200 ms ahead.
    player.parts().startGate.armHold();
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil(
        [&] { return recorder.contains("[EMIT] cold start: pipeline ready \u2014 holding for fire"); }));
    const int64_t fireAt = engineClockNs() + 200'000'000;
    player.parts().startGate.armAt(fireAt);
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }));
    EXPECT_GE(recorded.log->framesSnapshot().front().writtenNs, fireAt);
    EXPECT_EQ(player.parts().startGate.instantNs(), 0) << "one gate serves one wait";
    player.stop();
    bool released = false;
    for (const auto& line : recorder.linesTagged("[SYNC-DIAG]"))
        released |= line.rfind("[SYNC-DIAG] cold start gate released wall=", 0) == 0;
    EXPECT_TRUE(released);
}

TEST(StartGate, PastInstantLeavesAtOnceAndHoldReleasesAfterTwoAndAHalfSeconds) {
    {
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        log::Recorder recorder;
        recorded.player->parts().startGate.armAt(engineClockNs() - 5'000'000);
        ASSERT_TRUE(recorded.player->play());
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 1s));
        recorded.player->stop();
        bool reported = false;
        for (const auto& line : recorder.linesTagged("[SYNC-DIAG]"))
            reported |= line.find("cold start gate was already past (+") != std::string::npos;
        EXPECT_TRUE(reported);
    }
    {
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        log::Recorder recorder;
        recorded.player->parts().startGate.armHold();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(recorded.player->play());
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 5s));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 2500ms);
        recorded.player->stop();
        EXPECT_TRUE(recorder.contains("[EMIT] cold start: pipeline ready \u2014 holding for fire"));
        EXPECT_TRUE(recorder.contains("[SYNC-DIAG] cold start: no fire instant within 2.5 s \u2014 releasing"));
    }
    {
        // Asked for again while it holds: the 2.5 s count from the second ask.
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        log::Recorder recorder;
        StartGate& gate = recorded.player->parts().startGate;
        gate.armHold();
        ASSERT_TRUE(recorded.player->play());
        ASSERT_TRUE(test::waitUntil(
            [&] { return recorder.contains("[EMIT] cold start: pipeline ready \u2014 holding for fire"); }));
        std::this_thread::sleep_for(2s);
        const auto askedAgain = std::chrono::steady_clock::now();
        gate.armHold();
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 10s));
        EXPECT_GE(std::chrono::steady_clock::now() - askedAgain, 2500ms);
        recorded.player->stop();
    }
}

}  // namespace
}  // namespace orvelo::engine
