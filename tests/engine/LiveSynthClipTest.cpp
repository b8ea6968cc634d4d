// Live pages: pictures pushed for a page reach the output while it plays, refresh it
// while it is cued, wait in a cache of three pages otherwise, and are refused when they
// do not fit the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FrameBand.h"
#include "PlaybackTestSupport.h"
#include "TransitionTestPictures.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kOutFps;
using test::kOutHeight;
using test::kOutWidth;

const std::string kLobby = "/shows/lobby.orveloweb";

// A page picture carrying `number` in the test clips' frame band, so that the output
// tells which push it shows.
RetainedPixelBuffer bandedPage(int64_t number, int32_t width = kOutWidth, int32_t height = kOutHeight,
                               uint32_t format = kPixelFormatBGRA) {
    if (format == kPixelFormatBGRA) return test::bandedBgraPicture(number, width, height);
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(format, width, height));
    std::memset(picture->data(), 0, picture->dataSize());
    return picture;
}

test::RecordedPlayer livePlayer() {
    test::RecordedPlayer recorded = test::playerWithRecordingSink();
    recorded.player->setDefaultOutputFormat(kOutWidth, kOutHeight, kOutFps);
    return recorded;
}

// The band of the picture now on the preview; 0 for a black one.
int64_t previewBand(VideoFilePlayer& player) {
    const RetainedPixelBuffer current = player.getCurrentFrameAsPixelBuffer();
    return current ? test::readFrameBand(*current) : -2;
}

TEST(LiveSynthClip, PushesThatDoNotFitTheOutputAreRefusedAndSaySo) {
    struct Case {
        const char* name;
        std::string key;
        RetainedPixelBuffer picture;
        const char* logLine;
    };
    const Case cases[] = {
        {"HD picture for a small output", kLobby, bandedPage(1, 1280, 720),
         "[WEB] live push refused: picture for '/shows/lobby.orveloweb' is 1280x720, the output is 320x180"},
        {"v210 picture", kLobby, bandedPage(1, kOutWidth, kOutHeight, kPixelFormatV210),
         "[WEB] live push refused: picture for '/shows/lobby.orveloweb' is not 32BGRA"},
        {"not a page key", "/shows/lobby.html", bandedPage(1),
         "[WEB] live push refused: '/shows/lobby.html' is no live page key"},
        {"empty key", "", bandedPage(1), "[WEB] live push refused: no page key"},
    };
    test::RecordedPlayer recorded = livePlayer();
    VideoFilePlayer& player = *recorded.player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        EXPECT_EQ(player.pushLiveSynthFrame(c.key, c.picture), 0);
        EXPECT_TRUE(recorder.contains(c.logLine));
    }
    EXPECT_EQ(player.parts().liveCache.size(), 0u);
    // Through the C interface: nothing for a missing key or picture; a fitting picture of
    // a page that is not loaded is cached only.
    orvelo_player* handle = reinterpret_cast<orvelo_player*>(&player);
    RetainedPixelBuffer fits = bandedPage(5);
    auto* frame = reinterpret_cast<orvelo_pixel_buffer*>(fits.get());
    EXPECT_EQ(player_push_live_synth_frame(handle, nullptr, frame), 0);
    EXPECT_EQ(player_push_live_synth_frame(handle, kLobby.c_str(), nullptr), 0);
    EXPECT_EQ(player_push_live_synth_frame(handle, kLobby.c_str(), frame), 1);
    EXPECT_EQ(player.parts().liveCache.size(), 1u);
}

TEST(LiveSynthClip, ALoadedPageStartsWithItsNewestCachedPictureAndTheCacheKeepsThreePages) {
    test::RecordedPlayer recorded = livePlayer();
    VideoFilePlayer& player = *recorded.player;
    const std::string pages[] = {"/a.orveloweb", "/b.orveloweb", "/c.orveloweb", "/d.orveloweb"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(player.pushLiveSynthFrame(pages[i], bandedPage(i + 1)), 1);
    // Page a is pushed again, so b is now the one stored longest ago and d evicts it.
    EXPECT_EQ(player.pushLiveSynthFrame(pages[0], bandedPage(11)), 1);
    EXPECT_EQ(player.pushLiveSynthFrame(pages[3], bandedPage(4)), 1);
    EXPECT_EQ(player.parts().liveCache.size(), 3u);
    player.dropLiveSynth(pages[2]);

    struct Case {
        const std::string& key;
        int64_t band;  // 0: black
        const char* firstFrame;
    };
    for (const Case& c :
         {Case{pages[0], 11, "cached live picture"}, Case{pages[1], 0, "black (page not painted yet)"},
          Case{pages[2], 0, "black (page not painted yet)"}, Case{pages[3], 4, "cached live picture"}}) {
        SCOPED_TRACE(c.key);
        log::Recorder recorder;
        ASSERT_TRUE(player.loadVideoFile(c.key));
        EXPECT_EQ(previewBand(player), c.band);
        EXPECT_TRUE(recorder.contains("[WEB] live synth clip loaded: " + c.key +
                                      " (320x180 @ 25.000, first frame = " + c.firstFrame + ")"));
        const VideoFileInfo info = player.getFileInfo();
        EXPECT_EQ(info.format, "Web Page");
        EXPECT_EQ(info.containerFormat, "Web");
        EXPECT_EQ(info.width, kOutWidth);
        EXPECT_EQ(info.totalFrames, 250);
    }
}

TEST(LiveSynthClip, ACuedPageShowsPushesInThePreviewAndARefreshPutsThemOnTheOutput) {
    test::RecordedPlayer recorded = livePlayer();
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    ASSERT_TRUE(player.preloadAndShowFirstFrame(kLobby, 0));
    ASSERT_TRUE(
        test::waitUntil([&] { return recorder.contains("[FIRST-FRAME] synth cued at frame 0 (blackout=no)"); }));
    ASSERT_EQ(recorded.log->framesSnapshot().size(), 1u);
    EXPECT_EQ(recorded.log->framesSnapshot().back().frameNumber, 0) << "black";

    EXPECT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(7)), 3);
    EXPECT_EQ(previewBand(player), 7);
    EXPECT_EQ(recorded.log->framesSnapshot().size(), 1u) << "the output waits for the refresh";
    EXPECT_TRUE(player.refreshCuedLiveSynth());
    const auto frames = recorded.log->framesSnapshot();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.back().pixelFormat, kPixelFormatV210);
    EXPECT_EQ(frames.back().frameNumber, 7);

    // Another page's push is only cached; a refresh is refused while the page plays.
    EXPECT_EQ(player.pushLiveSynthFrame("/other.orveloweb", bandedPage(8)), 1);
    EXPECT_EQ(previewBand(player), 7);
    recorded.sink->holdWaits(true);
    ASSERT_TRUE(player.play());
    EXPECT_FALSE(player.refreshCuedLiveSynth());
    recorded.sink->holdWaits(false);
    player.stop();
}

// The brightest luma along a row through a v210 page's frame band: a light cell shows
// about 940 at full level, and 1/25 of that above black at the first frame of a fade-in.
uint32_t bandPeak(const PixelBuffer& picture) {
    uint32_t peak = 0;
    const int32_t line = picture.height() / 15;
    for (int32_t column = 0; column < picture.width(); ++column)
        peak = std::max(peak, test::v210LumaAt(picture, line, column));
    return peak;
}
constexpr uint32_t kFadedPeakBelow = 200;

TEST(LiveSynthClip, APageSetToStartInBlackKeepsBlackOnTheOutputUntilTheHoldIsCleared) {
    test::RecordedPlayer recorded = livePlayer();
    recorded.log->keepPictures = true;
    VideoFilePlayer& player = *recorded.player;
    ASSERT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(7)), 1);
    log::Recorder recorder;
    player.setCueBlackOnNextExtract(true);
    ASSERT_TRUE(player.preloadAndShowFirstFrame(kLobby, 0));
    player.awaitFirstFrame();
    EXPECT_TRUE(recorder.contains("[FIRST-FRAME] synth cued at frame 0 (blackout=yes)"));
    auto frames = recorded.log->framesSnapshot();
    ASSERT_EQ(frames.size(), 1u) << "black in place of the cached page, not after it";
    EXPECT_TRUE(test::isLegalBlackV210(*frames.back().picture));

    // The page keeps painting: its pictures replace the clip's, never the black.
    EXPECT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(8)), 3);
    EXPECT_EQ(previewBand(player), 0);
    EXPECT_FALSE(player.refreshCuedLiveSynth());
    ASSERT_TRUE(player.seekToFrame(0));
    frames = recorded.log->framesSnapshot();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(test::isLegalBlackV210(*frames.back().picture)) << "a seek onto the held frame";

    player.clearCueBlackHold();
    EXPECT_TRUE(player.refreshCuedLiveSynth());
    frames = recorded.log->framesSnapshot();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().frameNumber, 8);
    EXPECT_EQ(previewBand(player), 8);
}

TEST(LiveSynthClip, APushToAPageCuedInsideItsFadeInLeavesTheFadedPictureOnTheOutput) {
    test::RecordedPlayer recorded = livePlayer();
    recorded.log->keepPictures = true;
    VideoFilePlayer& player = *recorded.player;
    player.setFTB(1.0, 0);
    ASSERT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(7)), 1);
    ASSERT_TRUE(player.preloadAndShowFirstFrame(kLobby, 0));
    player.awaitFirstFrame();
    // Frame 0 of a 25-frame fade-in: 1/25 of the page, next to black.
    const RetainedPixelBuffer faded = player.getCurrentFrameAsPixelBuffer();
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->pixelFormat(), kPixelFormatV210);
    EXPECT_LT(bandPeak(*faded), kFadedPeakBelow);
    ASSERT_EQ(recorded.log->framesSnapshot().size(), 1u);

    EXPECT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(9)), 3);
    EXPECT_EQ(player.getCurrentFrameAsPixelBuffer().get(), faded.get()) << "the page at full level took its place";
    EXPECT_EQ(recorded.log->framesSnapshot().size(), 1u);

    // A refresh brings the new picture up at the fade's level.
    EXPECT_TRUE(player.refreshCuedLiveSynth());
    const auto frames = recorded.log->framesSnapshot();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_LT(bandPeak(*frames.back().picture), kFadedPeakBelow);
    EXPECT_GT(bandPeak(*frames.back().picture), 64u) << "the page, not black";
    const RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelFormat(), kPixelFormatV210);
    EXPECT_LT(bandPeak(*shown), kFadedPeakBelow);
}

TEST(LiveSynthClip, PushesReachAPlayingOutputBehindOnlyTheFramesAlreadyQueued) {
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(kOutFps, log));
    player.setDefaultOutputFormat(kOutWidth, kOutHeight, kOutFps);
    player.setRamBufferDepth(30);
    ASSERT_TRUE(player.loadMediaFile(kLobby, "", 60));
    ASSERT_TRUE(player.play());
    int level = 0;
    int capacity = 0;
    player.getRamBufferStatus(level, capacity);
    EXPECT_EQ(capacity, 3);
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 5; }));

    for (int64_t page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        const size_t before = test::writtenCount(*log);
        ASSERT_EQ(player.pushLiveSynthFrame(kLobby, bandedPage(page)), 3);
        const size_t leftDuringThePush = test::writtenCount(*log) - before;
        ASSERT_TRUE(test::waitUntil([&] {
            const auto numbers = test::writtenFrameNumbers(*log);
            return std::find(numbers.begin() + long(before), numbers.end(), page) != numbers.end();
        }));
        const auto numbers = test::writtenFrameNumbers(*log);
        const auto shown = std::find(numbers.begin() + long(before), numbers.end(), page);
        // Only the frames queued when the push took hold (at most three), the one the emit
        // thread holds for its next slot and the one the decoder was making go out first;
        // those that left while the push was being made were already on their way.
        EXPECT_LE(shown - (numbers.begin() + long(before)), long(5 + leftDuringThePush));
    }
    player.stop();
}

}  // namespace
}  // namespace orvelo::engine
