// How often each kind of clip has its file opened (and probed): parking the first frame,
// playing, playing on from a parked frame, pre-rolling as the next clip and switching to
// it. A movie's pictures read through the open the load or pre-roll made; the clip's sound
// has a demuxer of its own, since it reads ahead of the pictures.

#include <gtest/gtest.h>

#include "OpenCounter.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine {
namespace {

using test::kOutputChannels;
using test::kSamplesPerFrame;

constexpr size_t kFramesPlayed = 3;

TEST(OpensPerClip, EachFileIsOpenedOncePerLoadAndOncePerSoundReader) {
    struct Case {
        const char* name;
        test::MediaRecipe recipe;
        int toPark;
        // Also what parking and then playing on from the parked frame costs: the parked
        // reader plays on.
        int toLoadAndPlay;
        int toPreRoll;
        int toSwitch;
    };
    const Case cases[] = {
        {"movie", test::media::proRes4444Opaque(), 1, 1, 1, 0},
        {"movie with two sound tracks", test::media::twoAudioTracks(), 1, 2, 2, 1},
        {"still", test::media::pngStill(), 1, 1, 1, 0},
        {"audio file", test::media::wavStereo(), 1, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::testMediaPath(c.recipe);
        ASSERT_FALSE(path.empty());
        {
            VideoFilePlayer player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 0));
            player.awaitFirstFrame();
            ASSERT_TRUE(player.getCurrentFrameAsPixelBuffer());
            EXPECT_EQ(counter.opens(), c.toPark) << "to park the first frame";
        }
        {
            auto recorded = test::playerWithRecordingSink();
            VideoFilePlayer& player = *recorded.player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.loadVideoFile(path));
            ASSERT_TRUE(player.play());
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= kFramesPlayed; }));
            EXPECT_EQ(counter.opens(), c.toLoadAndPlay) << "to load and play";
            player.stop();
        }
        {
            auto recorded = test::playerWithRecordingSink();
            VideoFilePlayer& player = *recorded.player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.preloadAndShowFirstFrame(path, 0));
            player.awaitFirstFrame();
            ASSERT_TRUE(player.play());
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= kFramesPlayed + 1; }));
            EXPECT_EQ(counter.opens(), c.toLoadAndPlay) << "to park the first frame and play on from it";
            player.stop();
        }
        {
            auto recorded = test::playerWithRecordingSink();
            VideoFilePlayer& player = *recorded.player;
            test::OpenCounter counter;
            ASSERT_TRUE(player.preloadNextMedia(path, "", 0, false, -1, -1, false, 0, 0, 0));
            EXPECT_EQ(counter.opens(), c.toPreRoll) << "to pre-roll as the next clip";
            counter.reset();
            ASSERT_TRUE(player.switchToNextVideo());
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= kFramesPlayed; }));
            EXPECT_EQ(counter.opens(), c.toSwitch) << "to switch to it and play";
            player.stop();
        }
    }
}

// Play from a parked frame goes on with the reader that showed it: the run begins with the
// parked frame and its sound, as a reader opened there would give them, then every frame
// after it in order, each with its own sound; only the sound opens the file. Moved by a
// seek, the clip plays from a reader opened where the seek landed.
TEST(OpensPerClip, PlayFromAParkedFrameGoesOnInStepOnItsReader) {
    struct Case {
        const char* name;
        int64_t parkAt;
        int64_t seekTo;  // -1: none
        int64_t firstPlayed;
        int opensToPlay;
        bool playsOnTheParkedReader;
    };
    const Case cases[] = {
        {"the first frame", 0, -1, 0, 1, true},
        {"a frame between key frames", 30, -1, 30, 1, true},
        {"a start past the end, parked on the first frame", 500, -1, 0, 1, true},
        {"parked, then sought while stopped", 30, 40, 40, 2, false},
    };
    const std::string clip = test::testMediaPath(test::bandAndTimeRampClip());
    ASSERT_FALSE(clip.empty());
    constexpr size_t kRunFrames = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::playerWithRecordingSink();
        VideoFilePlayer& player = *recorded.player;
        recorded.log->keepAudio = true;
        test::OpenCounter counter;
        ASSERT_TRUE(player.preloadAndShowFirstFrame(clip, c.parkAt));
        player.awaitFirstFrame();
        if (c.seekTo >= 0) {
            ASSERT_TRUE(player.seekToFrame(c.seekTo));
        }
        const size_t from = test::writtenCount(*recorded.log);
        ASSERT_GE(from, 1u);
        counter.reset();
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= from + kRunFrames; }));
        player.stop();
        EXPECT_EQ(counter.opens(), c.opensToPlay);
        EXPECT_EQ(test::loggedWith(recorder, "[PLAYBACK] Continuing from the parked asset reader"),
                  c.playsOnTheParkedReader);

        const std::vector<test::RecordedFrame> frames = recorded.log->framesSnapshot();
        ASSERT_GE(frames.size(), from + kRunFrames);
        EXPECT_EQ(frames[from - 1].frameNumber, c.seekTo >= 0 ? c.seekTo : c.firstPlayed) << "the frame on show";
        for (size_t n = 0; n < kRunFrames; ++n) {
            const test::RecordedFrame& frame = frames[from + n];
            const int64_t expected = c.firstPlayed + int64_t(n);
            ASSERT_EQ(frame.frameNumber, expected) << "write " << n;
            ASSERT_EQ(frame.audio.size(), kSamplesPerFrame * kOutputChannels) << "write " << n;
            for (const size_t sample : {size_t(0), kSamplesPerFrame - 1}) {
                const double got = double(frame.audio[sample * kOutputChannels]) / 2147483648.0;
                ASSERT_NEAR(got, test::timeRampAt(expected * int64_t(kSamplesPerFrame) + int64_t(sample)), 1e-6)
                    << "frame " << expected << " sample " << sample;
            }
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
