// Stills and live pages as the next clip: pre-rolled while the clip before plays and
// switched to when it ends, on pictures that carry a frame band so that the paced
// output tells every frame apart from black and from its neighbours.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ClipChainPlayback.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "PlaybackTestSupport.h"
#include "V210Pictures.h"
#include "engine/base/EngineClock.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kOutFps;
using test::kOutHeight;
using test::kOutWidth;

// Queues stills, web pages and audio files behind a loaded movie and checks what the output gets
// once the player moves on to them. preRoll fills the single next slot, waitForEnd lets the
// current clip run out, and switchToNextVideo empties the slot and starts what was in it. Pictures
// carry a band number, so the written frames read back as a list of numbers that is compared whole
// with the list expected. Movie frames read 0 to 24, the still 100 and the page 200 or 201.
// Synthetic clips run at 25 fps here, which turns 0.4 s into 10 frames.
constexpr int64_t kOutSlotNs = int64_t(1e9 / kOutFps);
// Bands no movie frame of these tests carries; black reads as 0.
constexpr int64_t kStillBand = 100;
// Keep this and kPageBand + 1, which a later test pushes, clear of the movie's 0 to 24 and of
// kStillBand, or a frame from the wrong clip would pass for the right one.
constexpr int64_t kPageBand = 200;
const std::string kPage = "/shows/lobby.orveloweb";

// One second at 25 fps gives 25 frames, the same count that movieBands spells out; change both
// together.
std::string movie25() { return test::testMediaPath(test::frameNumberedClip("25", 1.0)); }

// A still at the output raster whose picture carries kStillBand.
std::string bandedStill() {
    // Five seconds at 25 fps give frames 0 to 124, so frame 100 exists. Four seconds would end at
    // frame 99 and leave nothing to select.
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 5);
    // The frame picked must equal kStillBand, as its number is the band the still shows. The
    // backslash keeps the filter parser from taking the comma inside eq() as the start of another
    // filter.
    for (const char* argument : {"-vf", "select=eq(n\\,100)", "-frames:v", "1"}) arguments.push_back(argument);
    return test::testMediaPath({"banded-still.png", arguments});
}

class SynthChainPlayback : public test::ClipChainPlayback {
public:
    // A still or a page brings no rate of its own, so the default output format is set before
    // anything is loaded; the frame counts expected below follow from it.
    SynthChainPlayback() : ClipChainPlayback(kOutFps) { player.setDefaultOutputFormat(kOutWidth, kOutHeight, kOutFps); }
    // Pre-rolls with no IN, no OUT and no start in black. Tests that need one of those call
    // preloadNextMedia themselves. False means the clip could not be prepared.
    bool preRoll(const std::string& path, double seconds) {
        return player.preloadNextMedia(path, "", seconds, false, -1, -1, false, 0, 0, 0);
    }
};

// One clip of a chain with the bands it must put on the output. For a synthetic clip, seconds
// times 25 has to match the number of bands.
struct ChainItem {
    std::string path;
    double seconds;  // for a synthetic clip
    std::vector<int64_t> bands;
};

// The round brackets matter: braces would be read as a list of two elements, not as a count and a
// value.
std::vector<int64_t> repeated(int64_t band, size_t count) { return std::vector<int64_t>(count, band); }
// Frame 0 and black both read 0, so a stray black frame shows as one entry too many and not as a
// value of its own.
std::vector<int64_t> movieBands() {
    std::vector<int64_t> bands(25);
    for (int64_t n = 0; n < 25; ++n) bands[size_t(n)] = n;
    return bands;
}

// Runs each chain the way an application would: pre-roll the next clip during the current one,
// wait for its end, switch. The first chain must write 25 + 10 + 25 = 60 frames, the second 10 +
// 15 + 25 = 50.
TEST(NextSynthClip, ChainsThroughStillsAndPagesReachTheOutputWholeWithoutBlackOrAGap) {
    const ChainItem movie{movie25(), 0, movieBands()};
    const ChainItem still{bandedStill(), 0.4, repeated(kStillBand, 10)};
    const ChainItem page{kPage, 0.6, repeated(kPageBand, 15)};
    const struct {
        const char* name;
        std::vector<ChainItem> chain;
    } cases[] = {
        {"movie, still, movie", {movie, still, movie}},
        {"still, page, movie", {still, page, movie}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A run is judged where the machine held no thread back for longer than a slot at a stretch.
        orvelo::test::judgeWhileMachineKeepsTime(std::chrono::nanoseconds(kOutSlotNs), [&](const auto& probe) {
            // Player, log recorder and switch list are all made inside the callback, so each call
            // starts with an empty output. A failing ASSERT leaves the callback, not the test.
            SynthChainPlayback playback;
            VideoFilePlayer& player = playback.player;
            log::Recorder recorder;
            // The page has been painted before it is pre-rolled.
            EXPECT_EQ(player.pushLiveSynthFrame(kPage, test::bandedBgraPicture(kPageBand, kOutWidth, kOutHeight)), 1);
            ASSERT_TRUE(player.loadMediaFile(c.chain[0].path, "", c.chain[0].seconds));
            ASSERT_TRUE(player.play());

            std::vector<test::RecordedSwitch> switches;
            for (size_t next = 1; next < c.chain.size(); ++next) {
                ASSERT_TRUE(playback.preRoll(c.chain[next].path, c.chain[next].seconds));
                EXPECT_TRUE(player.isPlaying()) << "pre-rolled while the clip before plays";
                EXPECT_TRUE(player.hasPreloadedNextVideo());
                ASSERT_TRUE(playback.waitForEnd());
                // Noted before the switch is asked for, so the time the call itself takes lies
                // after the noted instant. The count tells how many frames were out by then.
                switches.push_back({test::writtenCount(*playback.frames), engineClockNs()});
                ASSERT_TRUE(player.switchToNextVideo());
                EXPECT_FALSE(player.hasPreloadedNextVideo());
            }
            ASSERT_TRUE(playback.waitForEnd());
            // Frames are read only after the player has stopped, when the list no longer grows.
            ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

            std::vector<int64_t> expected;
            for (const ChainItem& item : c.chain) expected.insert(expected.end(), item.bands.begin(), item.bands.end());
            // One comparison of the whole list catches a lost, repeated, black or misplaced frame
            // alike.
            EXPECT_EQ(test::writtenFrameNumbers(*playback.frames), expected);
            EXPECT_EQ(player.getCurrentFilePath(), c.chain.back().path);
            // Both chains end on a movie, so the synthetic clip must have handed over by now.
            EXPECT_FALSE(player.parts().synth.isCurrent());

            // Each next clip's first frame follows the switch within a slot or two.
            for (const double delay :
                 test::switchDelaysInSlots(playback.frames->framesSnapshot(), switches, kOutSlotNs, probe))
                EXPECT_LT(delay, 3.0);
            // Only the second chain has the page in this place. Its log line says "cached picture"
            // because the push came before the pre-roll; without one it says "black", as the next
            // test shows.
            if (c.chain[1].path == kPage) {
                EXPECT_TRUE(recorder.contains("[PRELOAD] synth pre-roll ready: " + kPage +
                                              " (0.60s @ 25.000 fps, audio=-, live: cached picture)"));
                EXPECT_TRUE(recorder.contains("[SWITCH] Switching to preloaded SYNTH item: " + kPage));
            }
        });
    }
}

// The movie is loaded but not played, so the page's frames are the only ones written. The page is
// pre-rolled with no picture yet and gets one while it waits in the slot.
TEST(NextSynthClip, APushToAPageWaitingAsTheNextClipIsWhatItShowsOnArrival) {
    SynthChainPlayback playback;
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(movie25()));
    log::Recorder recorder;
    ASSERT_TRUE(playback.preRoll(kPage, 0.4));
    EXPECT_TRUE(
        recorder.contains("[PRELOAD] synth pre-roll ready: " + kPage + " (0.40s @ 25.000 fps, audio=-, live: black)"));
    // The push returns 2 for the page waiting in the slot and 1 for a page that is not there. Band
    // 7 of that other page would show in the list if it reached the output.
    EXPECT_EQ(player.pushLiveSynthFrame(kPage, test::bandedBgraPicture(kPageBand + 1, kOutWidth, kOutHeight)), 2);
    EXPECT_EQ(player.pushLiveSynthFrame("/other.orveloweb", test::bandedBgraPicture(7, kOutWidth, kOutHeight)), 1);

    // No play() is called: the switch itself sets the page running.
    ASSERT_TRUE(player.switchToNextVideo());
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));
    EXPECT_EQ(test::writtenFrameNumbers(*playback.frames), repeated(kPageBand + 1, 10));
    const VideoFileInfo info = player.getFileInfo();
    EXPECT_EQ(info.format, "Web Page");
    EXPECT_EQ(info.totalFrames, 10);
}

// The second round is the telling one: kPage was in the slot, and after the clear a push to it
// returns 1, as for a page waiting nowhere. A refused switch leaves the movie as the current file.
TEST(NextSynthClip, AClearedSynthPreRollIsNotSwitchedToAndTakesNoPushes) {
    SynthChainPlayback playback;
    VideoFilePlayer& player = playback.player;
    const std::string movie = movie25();
    ASSERT_TRUE(player.loadVideoFile(movie));
    for (const std::string& next : {bandedStill(), kPage}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(playback.preRoll(next, 0.4));
        EXPECT_TRUE(player.hasPreloadedNextVideo());
        player.clearNextVideoPreload();
        EXPECT_FALSE(player.hasPreloadedNextVideo());
        EXPECT_EQ(player.pushLiveSynthFrame(kPage, test::bandedBgraPicture(kPageBand, kOutWidth, kOutHeight)), 1);
        // Started after the pre-roll and the clear, so the error line found must come from the
        // switch.
        log::Recorder recorder;
        EXPECT_FALSE(player.switchToNextVideo());
        EXPECT_TRUE(recorder.contains("[SWITCH] ERROR: No next video preloaded"));
        EXPECT_EQ(player.getCurrentFilePath(), movie);
    }
}

// The file extension decides whether the path is tried as an image or as audio, and each has its
// own log line. The movie must play its 25 frames as if nothing had been asked.
TEST(NextSynthClip, AnUnreadableNextClipFailsItsPreRollAndLeavesTheClipOnAirAlone) {
    const std::string missing = test::scratchFolder() + "/missing";
    const struct {
        std::string path;
        std::string logLine;
    } cases[] = {
        {missing + ".png", "[PRELOAD] synth: image unreadable '" + missing + ".png'"},
        {missing + ".wav", "[PRELOAD] synth: audio unreadable '" + missing + ".wav'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SynthChainPlayback playback;
        VideoFilePlayer& player = playback.player;
        const std::string movie = movie25();
        ASSERT_TRUE(player.loadVideoFile(movie));
        ASSERT_TRUE(player.play());
        // The failed pre-roll replaces a good one: the slot ends empty.
        ASSERT_TRUE(playback.preRoll(bandedStill(), 0.4));
        log::Recorder recorder;
        EXPECT_FALSE(playback.preRoll(c.path, 0.4));
        EXPECT_TRUE(recorder.contains(c.logLine));
        EXPECT_FALSE(player.hasPreloadedNextVideo());

        EXPECT_TRUE(player.isPlaying());
        ASSERT_TRUE(playback.waitForEnd());
        // The good still pre-rolled earlier must not come back here: the failed attempt has
        // emptied the slot.
        EXPECT_FALSE(player.switchToNextVideo());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));
        EXPECT_EQ(test::writtenFrameNumbers(*playback.frames), movieBands());
        EXPECT_EQ(player.getCurrentFilePath(), movie);
    }
}

// The still lasts 10 frames. With 3 taken by a cross-fade window it enters at 3 and plays 7; with
// IN at 4 it plays 6; started in black it stays parked and plays none.
TEST(NextSynthClip, ASynthNextClipArrivesAtItsEntryParkedOrPlaying) {
    const struct {
        const char* name;
        int64_t inFrame;
        bool cueBlack;
        int64_t windowFrames;
        const char* logLine;
        size_t framesPlayed;  // 0: parked
    } cases[] = {
        {"after a window's frames", -1, false, 3, "[SWITCH] cross-fade consumed 3 synth frames \u2014 entering at 3",
         7},
        {"at its IN", 4, false, 0, "[PLAYBACK-START] currentFrame=4 trimIn=4 trimOut=-1 shouldLoop=0", 6},
        {"start in black", 4, true, 0, "[SWITCH] synth next is start-in-black \u2014 arriving parked, black cued", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SynthChainPlayback playback;
        VideoFilePlayer& player = playback.player;
        ASSERT_TRUE(player.loadVideoFile(movie25()));
        ASSERT_TRUE(player.preloadNextMedia(bandedStill(), "", 0.4, false, c.inFrame, -1, c.cueBlack, 0, 0, 0));
        // No cross-fade runs here, so the frames it would have used are noted by hand. It has to
        // happen before the switch, which picks the entry frame from it.
        player.parts().nextSlot.noteWindowFramesConsumed(c.windowFrames);
        const bool parked = c.framesPlayed == 0;
        if (parked) {
            // Black is made after the picture on the output: the movie shows one first.
            playback.frames->keepPictures = true;
            // The seek writes movie frame 0, the first of the two frames counted below; the cued
            // black is the second. keepPictures is set before it so that the pixels are there to
            // check.
            ASSERT_TRUE(player.seekToFrame(0));
        }
        log::Recorder recorder;
        ASSERT_TRUE(player.switchToNextVideo());
        EXPECT_TRUE(recorder.contains(c.logLine));
        EXPECT_TRUE(player.parts().synth.isCurrent());
        if (parked) {
            EXPECT_TRUE(player.isPaused());
            // The position is the IN frame even though the output shows black.
            EXPECT_EQ(player.getCurrentFrameNumber(), c.inFrame);
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*playback.frames) == 2; }, 5s));
            // 300 ms is seven and a half frame slots at 25 fps, time enough for a still that
            // wrongly ran on to write more frames.
            std::this_thread::sleep_for(300ms);
            const auto written = playback.frames->framesSnapshot();
            ASSERT_EQ(written.size(), 2u) << "parked on black: nothing of the still plays yet";
            ASSERT_TRUE(written.back().picture);
            // Checked on the pixels, since the band reads 0 for movie frame 0 as well as for
            // black.
            EXPECT_TRUE(test::isLegalBlackV210(*written.back().picture));
            // A parked clip does not reach its end, so the waits below would run out; stop it and
            // go on to the next case.
            player.stop();
            continue;
        }
        ASSERT_TRUE(playback.waitForEnd());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));
        EXPECT_EQ(test::writtenFrameNumbers(*playback.frames), repeated(kStillBand, c.framesPlayed));
    }
}

// Zero seconds leaves the length to the file: 3.00 s at 25 fps make 75 frames, each of them black.
// The movie before it is not played, so it adds none.
TEST(NextSynthClip, AnAudioFileAsTheNextClipLastsItsLengthInBlack) {
    SynthChainPlayback playback;
    VideoFilePlayer& player = playback.player;
    ASSERT_TRUE(player.loadVideoFile(movie25()));
    const std::string wav = test::testMediaPath(test::media::wavStereo());
    log::Recorder recorder;
    ASSERT_TRUE(playback.preRoll(wav, 0));
    EXPECT_TRUE(recorder.contains("[PRELOAD] synth pre-roll ready: " + wav + " (3.00s @ 25.000 fps, audio=yes)"));
    ASSERT_TRUE(player.switchToNextVideo());
    const VideoFileInfo info = player.getFileInfo();
    EXPECT_EQ(info.format, "Audio WAV");
    EXPECT_EQ(info.totalFrames, 75);
    EXPECT_TRUE(info.hasAudio);
    ASSERT_TRUE(playback.waitForEnd());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 5s));
    EXPECT_EQ(test::writtenFrameNumbers(*playback.frames), repeated(0, 75));
}

}  // namespace
}  // namespace orvelo::engine
