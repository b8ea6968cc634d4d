// Black cued on a loaded clip: what reaches the output when the operator cues black, when
// a show was asked to black out, and when a seek lands where black is held; read back from
// the pictures the output was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "ClipChainPlayback.h"
#include "PlaybackTestSupport.h"
#include "TestMedia.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kFps;

// GoogleTest's ASSERT macros need a function that returns void, so a missing clip is only recorded
// as a failure here and the empty path still goes back to the caller.
std::string fourSecondClip() {
    const std::string path = test::testMediaPath(test::frameNumberedClip("25", 4));
    EXPECT_FALSE(path.empty());
    return path;
}

// What a frame seek put on the output: the frame number of the picture, or -2 for black.
constexpr int64_t kShownBlack = -2;

// Answers -1 when the log kept no picture, so the playback has to be made with pictures kept.
// Black is judged from the pixels before the number is looked at: a black written for frame 10
// reads as -2, not as 10.
int64_t shownFrameOf(const test::RecordedFrame& written) {
    if (!written.picture) return -1;
    return test::isLegalBlackV210(*written.picture) ? kShownBlack : written.frameNumber;
}

// Seeks to `frame` and answers what the output was given for it.
int64_t seekAndRead(test::ClipChainPlayback& playback, int64_t frame) {
    // Counted before the seek, so that a picture written during the call itself ends the wait at
    // once.
    const size_t before = test::writtenCount(*playback.frames);
    EXPECT_TRUE(playback.player.seekToFrame(frame));
    // While paused the emit thread shows the landing frame on its next poll.
    if (!test::waitUntil([&] { return test::writtenCount(*playback.frames) > before; }, 5s)) return -1;
    return shownFrameOf(playback.frames->framesSnapshot().back());
}

// The highest of the 16 channel levels, so a result of zero means that no channel reads above
// zero.
float loudestMeter(const VideoFilePlayer& player) {
    std::array<float, 16> levels{};
    player.getAudioLevels(levels.data());
    return *std::max_element(levels.begin(), levels.end());
}

// Both cases end at frame 10 before black is cued. The paused one has played first, so its meters
// stand above zero and the later check for silence has something to clear.
TEST(BlackCue, CuedBlackHoldsAtItsFrameThroughSeeksUntilCleared) {
    const struct {
        const char* name;
        bool paused;
    } cases[] = {{"stopped", false}, {"paused", true}};
    // Frame-numbered, with sound that moves the meters while it plays.
    const std::string clip = test::testMediaPath(test::media::h264LongGop25());
    ASSERT_FALSE(clip.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClipChainPlayback playback(kFps, true);
        VideoFilePlayer& player = playback.player;
        ASSERT_TRUE(player.loadVideoFile(clip));
        if (c.paused) {
            ASSERT_TRUE(player.play());
            // A few frames must be out before the pause, or the meters might not have moved yet.
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*playback.frames) >= 3; }));
            ASSERT_TRUE(test::pauseAndAwaitIt(player));
            EXPECT_GT(loudestMeter(player), 0.0F);
        }
        ASSERT_EQ(seekAndRead(playback, 10), 10);

        // Made before the cue, so that the line the cue logs is caught.
        log::Recorder recorder;
        const size_t before = test::writtenCount(*playback.frames);
        ASSERT_TRUE(player.cueBlackOnLoadedClip());
        // There is no wait here: the black has to be written by the time the call returns, and
        // exactly once.
        ASSERT_EQ(test::writtenCount(*playback.frames), before + 1);
        EXPECT_EQ(shownFrameOf(playback.frames->framesSnapshot().back()), kShownBlack);
        const RetainedPixelBuffer onOutput = player.getCurrentFrameAsPixelBuffer();
        ASSERT_TRUE(onOutput);
        EXPECT_TRUE(test::isLegalBlackV210(*onOutput)) << "the preview shows the black too";
        EXPECT_EQ(loudestMeter(player), 0.0F) << "black is silent on the meters";
        EXPECT_TRUE(
            recorder.contains(log::format("[CUE-BLACK] cued fresh black frame (320x180 fmt=0x%x)", kPixelFormatV210)));

        EXPECT_EQ(seekAndRead(playback, 12), 12) << "another frame shows its picture";
        EXPECT_EQ(seekAndRead(playback, 10), kShownBlack) << "the cued frame stays black";
        // The black only stands in for the picture, so the player's position is still the frame
        // that was sought.
        EXPECT_EQ(player.getCurrentFrameNumber(), 10);
        // The same seek to frame 10 gave black just before this call, so the picture that follows
        // shows that clearing the hold made the difference.
        player.clearCueBlackHold();
        EXPECT_EQ(seekAndRead(playback, 10), 10);
        player.stop();
    }
}

TEST(BlackCue, ARequestForBlackBlacksOutTheNextFirstFrameShowOrStoppedFrameSeek) {
    test::ClipChainPlayback playback(kFps, true);
    VideoFilePlayer& player = playback.player;
    log::Recorder recorder;
    // The request is set before any clip is loaded and has to last through the preload until the
    // first frame is shown.
    player.setCueBlackOnNextExtract(true);
    ASSERT_TRUE(player.preloadAndShowFirstFrame(fourSecondClip(), 30));
    player.awaitFirstFrame();
    // Read only after the first frame has been awaited; a snapshot taken sooner could miss a
    // picture still on its way.
    const auto written = playback.frames->framesSnapshot();
    ASSERT_EQ(written.size(), 1u) << "black in place of the picture, not after it";
    EXPECT_EQ(shownFrameOf(written[0]), kShownBlack);
    EXPECT_EQ(player.getCurrentFrameNumber(), 30);
    EXPECT_TRUE(recorder.contains("[FIRST-FRAME] First frame emitted to sink (blackout=yes)"));
    EXPECT_EQ(seekAndRead(playback, 31), 31) << "the request was spent on the show";
    EXPECT_EQ(seekAndRead(playback, 30), kShownBlack) << "black is held where it was cued";

    // A frame seek uses up a request just as a show does: 40 comes out black and 41 as a picture.
    // Frame 40 then stays held, which the later seek back to it relies on.
    player.setCueBlackOnNextExtract(true);
    EXPECT_EQ(seekAndRead(playback, 40), kShownBlack);
    EXPECT_EQ(seekAndRead(playback, 41), 41);
    player.setCueBlackOnNextExtract(true);
    player.setCueBlackOnNextExtract(false);
    EXPECT_EQ(seekAndRead(playback, 50), 50) << "a withdrawn request";
    // A seek by time always shows its picture.
    player.setCueBlackOnNextExtract(true);
    // 2.4 s at 25 frames a second is frame 60. The request is open during this seek, yet the
    // picture must come through.
    ASSERT_TRUE(player.seekToTime(2.4));
    EXPECT_EQ(shownFrameOf(playback.frames->framesSnapshot().back()), 60);

    // Withdrawn first, so that the black at frame 40 can come only from the hold and not from a
    // request still open.
    player.setCueBlackOnNextExtract(false);
    EXPECT_EQ(seekAndRead(playback, 40), kShownBlack) << "held where the last cue put it";
    // Loading the same clip again is enough to drop the hold; the path need not differ.
    ASSERT_TRUE(player.loadVideoFile(fourSecondClip()));
    EXPECT_EQ(seekAndRead(playback, 40), 40) << "a new clip starts without the hold";
}

TEST(BlackCue, BlackNeedsALoadedClipAndAShownPicture) {
    // Cueing black needs a clip and also a picture already shown, which serves as the template for
    // the black one. In both cases the call answers false, logs its reason and writes nothing to
    // the output.
    const struct {
        const char* name;
        bool load;
        const char* logged;
    } cases[] = {
        {"nothing loaded", false, "[CUE-BLACK] skipped \u2014 no clip loaded"},
        {"loaded, nothing shown yet", true, "[CUE-BLACK] no preview buffer to use as template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClipChainPlayback playback(kFps, true);
        if (c.load) {
            ASSERT_TRUE(playback.player.loadVideoFile(fourSecondClip()));
        }
        log::Recorder recorder;
        EXPECT_FALSE(playback.player.cueBlackOnLoadedClip());
        EXPECT_TRUE(recorder.contains(c.logged));
        EXPECT_EQ(test::writtenCount(*playback.frames), 0u);
    }
}

TEST(BlackCue, BlackIsMadeAtTheRasterOfADeviceThatKeepsItsOwnFormat) {
    test::RecordedPlayer recorded = test::playerWithRecordingSink();
    // Set before anything is written, because the black is judged from the picture kept in the
    // log.
    recorded.log->keepPictures = true;
    VideoFilePlayer& player = *recorded.player;
    player.setDefaultOutputFormat(1280, 720, kFps);
    // With the output format fixed, black has to be made at the output's 1280x720.
    player.parts().sink.setFixedOutputFormat(true);
    ASSERT_TRUE(player.loadVideoFile(fourSecondClip()));
    ASSERT_TRUE(player.seekToFrame(5));

    ASSERT_TRUE(player.cueBlackOnLoadedClip());
    const RetainedPixelBuffer black = player.getCurrentFrameAsPixelBuffer();
    ASSERT_TRUE(black);
    EXPECT_EQ(black->width(), 1280);
    EXPECT_EQ(black->height(), 720);
    EXPECT_EQ(black->pixelFormat(), kPixelFormatV210) << "the clip's own format";
    // The written frame is checked as well as the preview buffer, since the two are read by
    // different paths.
    const test::RecordedFrame written = recorded.log->framesSnapshot().back();
    ASSERT_TRUE(written.picture);
    EXPECT_TRUE(test::isLegalBlackV210(*written.picture));
    EXPECT_EQ(written.width, 1280);
}

}  // namespace
}  // namespace orvelo::engine
