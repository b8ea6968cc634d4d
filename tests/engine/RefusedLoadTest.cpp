// A load the engine refuses while a clip is on air: a file that passed the window's probe
// but is then found empty, cut short, not a movie, undecodable, gone, or a still too large
// to draw. The clip on air goes on exactly as it was (parked on its frame, paused or
// playing), the output is given no other picture, the reason is there for the operator,
// and the next good load works.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine {
namespace {

constexpr int64_t kParkedFrame = 40;

struct BadFile {
    const char* name;
    std::string path;
};

std::vector<BadFile> badFiles() {
    const std::string movie = test::testMediaPath(test::media::h264LongGop25());
    return {
        {"empty file", test::writeScratchFile("empty.mov", "")},
        {"cut short in its header", test::cutCopy(movie, "header-only.mov", 48)},
        {"text renamed .mov", test::writeScratchFile("notes.mov", "Running order\n")},
        {"pictures that cannot be decoded", test::movieClaiming16384(false)},
        {"missing file", test::scratchFolder() + "/gone.mov"},
        {"still above the pixel limit", test::testMediaPath(test::media::pngAbovePixelLimit())},
        {"text renamed .png", test::writeScratchFile("notes.png", "Running order\n")},
        {"audio file without audio", test::writeScratchFile("broken.wav", "RIFF")},
    };
}

// A frame-numbered clip long enough to stay playing through every refusal, under a thread
// sanitizer on a busy machine too (ten seconds ran out there).
std::string onAirClip() { return test::testMediaPath(test::frameNumberedClip("25", 60)); }

int holdImageClears(test::RecordingSinkLog& log) {
    std::lock_guard lock(log.mutex);
    return log.holdImageClears;
}

// Each refused cue leaves the clip, its frame and the output as they were.
void refuseEach(VideoFilePlayer& player, test::RecordingSinkLog& log, const std::string& onAir,
                const std::function<void()>& checkOutputKept) {
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        ASSERT_FALSE(bad.path.empty());
        const bool playing = player.isPlaying();
        const bool paused = player.isPaused();
        const int clears = holdImageClears(log);
        // The row was set to start in black, as the load worker passes on before its cue.
        player.setCueBlackOnNextExtract(true);
        EXPECT_FALSE(player.preloadAndShowFirstFrame(bad.path, 0));
        EXPECT_FALSE(player.getLastLoadError().empty()) << "no reason for the operator";
        EXPECT_EQ(player.getCurrentFilePath(), onAir);
        EXPECT_TRUE(player.syncCurrentFileInfo());
        EXPECT_EQ(player.isPlaying(), playing);
        EXPECT_EQ(player.isPaused(), paused);
        EXPECT_EQ(holdImageClears(log), clears) << "the device's held picture was let go";
        checkOutputKept();
    }
}

// The next good cue replaces the clip and parks its frame on the output.
void expectAGoodCueStillWorks(VideoFilePlayer& player, test::RecordingSinkLog& log) {
    const std::string next = test::testMediaPath(test::media::h264LongGop25());
    ASSERT_TRUE(player.preloadAndShowFirstFrame(next, 7));
    player.awaitFirstFrame();
    EXPECT_TRUE(player.getLastLoadError().empty()) << player.getLastLoadError();
    EXPECT_EQ(player.getCurrentFilePath(), next);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(test::writtenFrameNumbers(log).back(), 7);
}

TEST(RefusedLoad, AClipParkedOnAFrameStaysThereAndPlaysOnFromIt) {
    const std::string onAir = onAirClip();
    ASSERT_FALSE(onAir.empty());
    test::RecordedPlayer recorded = test::playerWithRecordingSink();
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(onAir, kParkedFrame));
    player.awaitFirstFrame();
    ASSERT_EQ(test::writtenFrameNumbers(*recorded.log), std::vector<int64_t>{kParkedFrame});

    refuseEach(player, *recorded.log, onAir, [&] {
        EXPECT_EQ(player.getCurrentFrameNumber(), kParkedFrame);
        EXPECT_EQ(test::writtenFrameNumbers(*recorded.log), std::vector<int64_t>{kParkedFrame})
            << "the output was given another picture";
        const RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
        ASSERT_TRUE(shown) << "the parked picture was let go";
        EXPECT_EQ(test::readFrameBand(*shown.get()), kParkedFrame);
    });

    // Play carries on from the parked frame, as it would have without the refusals.
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 4; }));
    EXPECT_TRUE(player.stop());
    const std::vector<int64_t> frames = test::writtenFrameNumbers(*recorded.log);
    EXPECT_EQ(frames[1], kParkedFrame);
    EXPECT_EQ(frames[2], kParkedFrame + 1);

    // The black asked for the refused cues went with them: a seek shows its picture.
    const size_t written = test::writtenCount(*recorded.log);
    ASSERT_TRUE(player.seekToFrame(60));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > written; }));
    EXPECT_EQ(test::writtenFrameNumbers(*recorded.log).back(), 60);
    expectAGoodCueStillWorks(player, *recorded.log);
}

TEST(RefusedLoad, APlayingClipPlaysOnInOrderAndAPausedOneStaysPaused) {
    const std::string onAir = onAirClip();
    ASSERT_FALSE(onAir.empty());
    test::RecordingSinkOptions options;
    options.waitRate = 25;
    test::RecordedPlayer recorded = test::playerWithRecordingSink(options);
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.loadVideoFile(onAir));
    // Made before the clip plays, so that no refusal waits for ffmpeg.
    ASSERT_FALSE(badFiles().empty());
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 5; }));

    refuseEach(player, *recorded.log, onAir, [&] {
        const size_t written = test::writtenCount(*recorded.log);
        EXPECT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= written + 3; }))
            << "the output stopped";
    });
    const std::vector<int64_t> played = test::writtenFrameNumbers(*recorded.log);
    for (size_t i = 1; i < played.size(); ++i)
        ASSERT_GT(played[i], played[i - 1]) << "the clip did not play on in order at write " << i;

    ASSERT_TRUE(test::pauseAndAwaitIt(player));
    const int64_t pausedAt = player.getCurrentFrameNumber();
    refuseEach(player, *recorded.log, onAir, [&] { EXPECT_EQ(player.getCurrentFrameNumber(), pausedAt); });
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.isPaused());
    EXPECT_TRUE(player.stop());
    expectAGoodCueStillWorks(player, *recorded.log);
}

}  // namespace
}  // namespace orvelo::engine
