// Still images, audio-only files and live pages played as clips through the engine's
// threads: what reached a recording device, how long the clip lasted, and what a load
// that cannot be used says.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "BgraPixel.h"
#include "PlaybackTestSupport.h"
#include "TransitionTestPictures.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::kOutFps;
using test::kOutHeight;
using test::kOutWidth;

// The ended callback is a plain function, so its count has to be global. It is atomic because the
// test reads it while the engine's threads may be adding to it.
std::atomic<int> gSynthEndedCalls{0};
void countSynthEnded() { ++gSynthEndedCalls; }

// A solid still made by ffmpeg in the kind its extension names.
std::string solidStill(const std::string& fileName, const std::string& colour, int width, int height) {
    const std::string path = test::testMediaPath(
        {fileName,
         {"-f", "lavfi", "-i", "color=c=" + colour + ":s=" + std::to_string(width) + "x" + std::to_string(height),
          "-frames:v", "1"}});
    // ASSERT cannot be used in a function that returns a value, so a failure is only recorded here
    // and the caller goes on with the empty path.
    EXPECT_FALSE(path.empty()) << fileName;
    return path;
}

// 160 × 90 has the shape of the 320 × 180 output, so the still covers it without bars and its
// centre is sure to be red.
std::string redStill() { return solidStill("red-synth.png", "red", 160, 90); }
std::string stereoWav() { return test::testMediaPath(test::media::wavStereo()); }  // 3 s

// A player whose output is a recording device at the small output format, taking frames
// at `waitRate` a second (0: as fast as they come).
test::RecordedPlayer synthPlayer(double waitRate = 0) {
    test::RecordingSinkOptions options;
    options.waitRate = waitRate;
    test::RecordedPlayer recorded = test::playerWithRecordingSink(options);
    // Set before anything is loaded, because a still has no raster or rate of its own: the tests
    // expect 2 s to become 50 frames at this format's 25 a second.
    recorded.player->setDefaultOutputFormat(kOutWidth, kOutHeight, kOutFps);
    return recorded;
}

// Plays the loaded clip until its end is reported and the run is over.
bool playToEnd(VideoFilePlayer& player) {
    // Cleared before the callback is set and the run begins, so an end reported by an earlier clip
    // cannot satisfy the wait.
    gSynthEndedCalls = 0;
    player.setVideoEndedCallback(countSynthEnded);
    // Waits for both signs, as the report of the end and the end of the run need not come
    // together. A refused play() returns false at once without waiting.
    return player.play() && test::waitUntil([&] { return gSynthEndedCalls > 0 && !player.isPlaying(); }, 30s);
}

// Counts without dropped frames and needs a whole frame rate: 00:00:01:10 at 25 is 1 × 25 + 10 =
// 35. Hours are widened first so the whole sum is done in 64 bits.
int64_t frameOfTimecode(const test::RecordedTimecode& tc) {
    return ((int64_t(tc.hours) * 60 + tc.minutes) * 60 + tc.seconds) * int64_t(kOutFps) + tc.frames;
}

// The frame each recorded write stood for, from the timecode it carried.
std::vector<int64_t> writtenFrames(test::RecordingSinkLog& log) {
    // Covers each write since the recording began, including pictures shown by a cue or a stopped
    // seek. Tests that want only one run note the size beforehand and skip that many entries.
    std::vector<int64_t> frames;
    for (const test::RecordedFrame& frame : log.framesSnapshot()) frames.push_back(frameOfTimecode(frame.timecode));
    return frames;
}

using test::Bgra;

// For BGRA pictures only, such as the preview; the V210 frames sent to the device are judged by
// shownBy instead.
Bgra centreOf(const PixelBuffer& picture) {
    const uint8_t* pixel = picture.row(picture.height() / 2) + 4 * (picture.width() / 2);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST(SynthClip, StillsOfEveryKindPlayTheirDurationAsV210AtTheOutputRaster) {
    const char* extensions[] = {"png", "jpg", "bmp", "tiff", "webp", "gif"};
    for (const char* extension : extensions) {
        SCOPED_TRACE(extension);
        const std::string path = solidStill(std::string("red-synth.") + extension, "red", 160, 90);
        // A new player for each kind, so the log starts empty and holds just this clip's frames.
        test::RecordedPlayer recorded = synthPlayer();
        VideoFilePlayer& player = *recorded.player;
        ASSERT_TRUE(player.loadMediaFile(path, "", 2.0)) << player.getLastLoadError();

        const VideoFileInfo info = player.getFileInfo();
        EXPECT_EQ(info.totalFrames, 50);
        EXPECT_DOUBLE_EQ(info.frameRate, kOutFps);
        // The info gives the file's own size, while the picture checked below has the size of the
        // output.
        EXPECT_EQ(info.width, 160);
        EXPECT_EQ(info.height, 90);
        EXPECT_FALSE(info.hasAudio);
        // The still is drawn at the output raster; the preview has it as BGRA.
        const RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixelFormat(), kPixelFormatBGRA);
        EXPECT_EQ(shown->width(), kOutWidth);
        const Bgra centre = centreOf(*shown);
        EXPECT_GT(centre.r, 200);
        EXPECT_LT(centre.g, 70);

        ASSERT_TRUE(playToEnd(player));
        const auto frames = recorded.log->framesSnapshot();
        // Exactly the 50 frames of the run: loadMediaFile by itself sends nothing to the device,
        // unlike preloadAndShowMedia.
        ASSERT_EQ(frames.size(), 50u);
        for (const test::RecordedFrame& frame : frames) {
            ASSERT_EQ(frame.pixelFormat, kPixelFormatV210);
            ASSERT_EQ(frame.width, kOutWidth);
            ASSERT_EQ(frame.height, kOutHeight);
        }
        // Comparing the whole sequence 0 to 49 catches dropped, repeated and reordered frames,
        // which the count alone would miss.
        std::vector<int64_t> expected(50);
        for (int64_t i = 0; i < 50; ++i) expected[size_t(i)] = i;
        EXPECT_EQ(writtenFrames(*recorded.log), expected);
        // After the end the player rests on the last frame, not on the one past it.
        EXPECT_EQ(player.getCurrentFrameNumber(), 49);
        EXPECT_EQ(gSynthEndedCalls, 1);
    }
}

// Each case changes which source of the length is present. The log's summary line is compared word
// for word, so a change to its wording has to be made here as well.
TEST(SynthClip, DurationComesFromTheAudioThenTheStillDurationThenTenSeconds) {
    const std::string unreadableAudio = test::writeScratchFile("no-audio.wav", "RIFF but nothing more");
    struct Case {
        const char* name;
        std::string path;
        std::string linkedAudio;
        double stillDuration;
        int64_t frames;
        bool hasAudio;
        const char* format;
        const char* summary;
    };
    // At 25 frames a second, 10 s is 250 frames, 2 s is 50 and 3 s is 75. In the third case the
    // audio's 3 s win over the 2 s asked for; in the fourth the audio gives no length, so the 2 s
    // count again.
    const Case cases[] = {
        {"still alone", redStill(), "", 0, 250, false, "Still PNG",
         "image=yes audio=- 10.00s @ 25.000 fps (250 frames, out 320x180)"},
        {"still of 2 s", redStill(), "", 2, 50, false, "Still PNG",
         "image=yes audio=- 2.00s @ 25.000 fps (50 frames, out 320x180)"},
        {"still with 3 s of audio", redStill(), stereoWav(), 2, 75, true, "Still PNG",
         "image=yes audio=yes 3.00s @ 25.000 fps (75 frames, out 320x180)"},
        // The still plays on silent.
        {"still with unreadable audio", redStill(), unreadableAudio, 2, 50, false, "Still PNG",
         "image=yes audio=- 2.00s @ 25.000 fps (50 frames, out 320x180)"},
        {"audio file", stereoWav(), "", 0, 75, true, "Audio WAV",
         "image=- audio=yes 3.00s @ 25.000 fps (75 frames, out 320x180)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordedPlayer recorded = synthPlayer();
        // Created before the load, to catch its lines, and anew for each case, so that no line of
        // an earlier case is found.
        log::Recorder recorder;
        ASSERT_TRUE(recorded.player->loadMediaFile(c.path, c.linkedAudio, c.stillDuration));
        const VideoFileInfo info = recorded.player->getFileInfo();
        EXPECT_EQ(info.totalFrames, c.frames);
        EXPECT_EQ(info.hasAudio, c.hasAudio);
        EXPECT_EQ(info.audioChannels, c.hasAudio ? 2 : 0);
        EXPECT_EQ(info.format, c.format);
        EXPECT_TRUE(recorder.contains("[LOAD] synth clip: row='" + c.path + "' " + c.summary));
        // Compares two truths: the warning must appear in the one case with unreadable linked
        // audio and must be absent from all the others.
        EXPECT_EQ(recorder.contains("[LOAD] synth: audio file unreadable '" + unreadableAudio + "'"),
                  c.linkedAudio == unreadableAudio);
        // Linked audio that cannot be read is not an error of the load; it leaves only the line in
        // the log.
        EXPECT_TRUE(recorded.player->getLastLoadError().empty());
    }
}

TEST(SynthClip, AnAudioFilePlaysItsLengthInBlack) {
    test::RecordedPlayer recorded = synthPlayer();
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.loadVideoFile(stereoWav()));
    const RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
    ASSERT_TRUE(shown);
    const Bgra centre = centreOf(*shown);
    // The bytes are added as int and cannot wrap, so the sum is 0 only if all three are.
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    EXPECT_EQ(centre.a, 255);

    ASSERT_TRUE(playToEnd(player));
    const auto frames = recorded.log->framesSnapshot();
    // 3 s of audio at 25 frames a second. The file has no picture, so its audio alone sets the
    // length.
    ASSERT_EQ(frames.size(), 75u);
    // Every frame carries its share of 48 kHz stereo-of-16-lanes audio: 1920 samples.
    for (const test::RecordedFrame& frame : frames) {
        ASSERT_EQ(frame.pixelFormat, kPixelFormatV210);
        // 48000 / 25 = 1920 samples for each of 16 lanes at 4 bytes, which makes 122880 bytes a
        // frame, although the file itself has two channels.
        ASSERT_EQ(frame.audioBytes, 1920u * 16 * 4);
    }
}

// The same kind of broken audio file that a still can do without is fatal here, because it is the
// clip itself.
TEST(SynthClip, PicturesAndAudioThatCannotBeReadFailTheLoadWithAReason) {
    const std::string notPicture = test::writeScratchFile("notes.png", "Running order\n");
    const std::string empty = test::writeScratchFile("blank.jpg", "");
    const std::string noAudio = test::writeScratchFile("broken.wav", "RIFF but nothing more");
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
        std::string logLine;
    };
    const Case cases[] = {
        {"text renamed .png", notPicture, "is not a picture ORVELO can read",
         "[LOAD] synth: could not read image '" + notPicture + "'"},
        {"empty image", empty, "is empty; it holds no picture", "[LOAD] synth: could not read image '" + empty + "'"},
        {"audio file without audio", noAudio, "holds no audio ORVELO can read",
         "[LOAD] synth: audio file unreadable '" + noAudio + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordedPlayer recorded = synthPlayer();
        VideoFilePlayer& player = *recorded.player;
        log::Recorder recorder;
        EXPECT_FALSE(player.preloadAndShowFirstFrame(c.path, 0));
        EXPECT_NE(player.getLastLoadError().find(c.reason), std::string::npos) << player.getLastLoadError();
        EXPECT_TRUE(recorder.contains(c.logLine));
        // A failed load leaves nothing half loaded: no file info, no current synthetic clip,
        // nothing to play and not a single frame on the device.
        EXPECT_FALSE(player.syncCurrentFileInfo());
        EXPECT_FALSE(player.parts().synth.isCurrent());
        EXPECT_FALSE(player.play());
        EXPECT_TRUE(recorded.log->framesSnapshot().empty());
    }
}

TEST(SynthClip, TrimsBoundThePlayAndLoopingReturnsToIn) {
    test::RecordedPlayer recorded = synthPlayer();
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.loadMediaFile(redStill(), "", 2.0));
    // OUT is exclusive: 10 to 20 plays frames 10 to 19. The range bounds the run even while
    // looping is off.
    player.setLoopRange(10, 20);
    ASSERT_TRUE(player.seekToFrame(10));
    // A seek on a stopped clip writes its picture to the device, and that write must not be
    // counted as part of the run.
    const size_t afterSeek = recorded.log->framesSnapshot().size();
    ASSERT_TRUE(playToEnd(player));
    const auto played = writtenFrames(*recorded.log);
    std::vector<int64_t> expected;
    for (int64_t frame = 10; frame < 20; ++frame) expected.push_back(frame);
    // The run begins with frame 10 again, although the seek has just shown it.
    EXPECT_EQ(std::vector<int64_t>(played.begin() + long(afterSeek), played.end()), expected);

    // Looping: OUT goes back to IN until the operator stops.
    ASSERT_TRUE(player.seekToFrame(10));
    player.setLooping(true);
    log::Recorder recorder;
    // Taken after the seek, so the entry at this index is the first frame of the looping run.
    const size_t before = recorded.log->framesSnapshot().size();
    ASSERT_TRUE(player.play());
    // 35 frames are three and a half rounds of ten, so the run has gone back to IN three times.
    ASSERT_TRUE(test::waitUntil([&] { return recorded.log->framesSnapshot().size() >= before + 35; }));
    player.stop();
    EXPECT_TRUE(recorder.contains("[DECODER] synth EOF \u2014 looping to IN=10"));
    const auto looped = writtenFrames(*recorded.log);
    // The thirteenth frame, with i - before = 12, must be 10 + 12 % 10 = 12. Only the first 35 are
    // compared, because how many more went out before stop() depends on timing.
    for (size_t i = before; i < before + 35; ++i) EXPECT_EQ(looped[i], 10 + int64_t(i - before) % 10) << i;
}

TEST(SynthClip, ParkedAndSoughtFramesShowThePictureAtTheirFrame) {
    // Paced at the clip's rate, so that the run is still playing when the seek comes.
    test::RecordedPlayer recorded = synthPlayer(25);
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    // Parks the clip at frame 20 without playing it. The cue is waited for through its log line,
    // since it need not be finished when the call returns.
    ASSERT_TRUE(player.preloadAndShowMedia(redStill(), "", 2.0, 20));
    ASSERT_TRUE(
        test::waitUntil([&] { return recorder.contains("[FIRST-FRAME] synth cued at frame 20 (blackout=no)"); }));
    EXPECT_EQ(player.getCurrentFrameNumber(), 20);
    // Cueing writes exactly one picture, and its timecode is that of the parked frame, not 0.
    ASSERT_EQ(writtenFrames(*recorded.log), std::vector<int64_t>{20});

    struct Case {
        int64_t asked;
        int64_t shown;
    };
    // Frames outside the clip are moved to its nearest end: 999 becomes 49 and -5 becomes 0. The
    // position, the timecode written and the log must all show the corrected number.
    for (const Case c : {Case{30, 30}, Case{999, 49}, Case{-5, 0}}) {
        SCOPED_TRACE(c.asked);
        ASSERT_TRUE(player.seekToFrame(c.asked));
        EXPECT_EQ(player.getCurrentFrameNumber(), c.shown);
        const auto frames = recorded.log->framesSnapshot();
        EXPECT_EQ(frames.back().pixelFormat, kPixelFormatV210);
        EXPECT_EQ(frameOfTimecode(frames.back().timecode), c.shown);
        EXPECT_TRUE(recorder.contains("[SEEK] synth stopped-seek to frame " + std::to_string(c.shown)));
    }
    // A seek by time lands on the frame of that time.
    ASSERT_TRUE(player.seekToTime(1.0));
    EXPECT_EQ(player.getCurrentFrameNumber(), 25);

    // A seek while playing is carried out by the synthetic decoder.
    ASSERT_TRUE(player.seekToFrame(0));
    ASSERT_TRUE(player.play());
    // How many frames go out before the seek takes effect depends on timing, so the test asks only
    // that frame 40 was written and that the run ended on 49.
    ASSERT_TRUE(player.seekToFrame(40));
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s));
    const auto played = writtenFrames(*recorded.log);
    EXPECT_EQ(played.back(), 49);
    EXPECT_NE(std::find(played.begin(), played.end(), 40), played.end());
}

// A frame seek that comes while a run plays out the clip's last frames, its decoder done:
// the seek lands on the parked clip, and the frames the run still held do not follow it.
TEST(SynthClip, AFrameSeekWhileTheRunPlaysOutItsLastFramesLandsOnTheParkedClip) {
    // A slow output: the run plays out its last frames for seconds after its decoder is done.
    test::RecordedPlayer recorded = synthPlayer(5);
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    ASSERT_TRUE(player.preloadAndShowMedia(redStill(), "", 2.0, 30));
    ASSERT_TRUE(
        test::waitUntil([&] { return recorder.contains("[FIRST-FRAME] synth cued at frame 30 (blackout=no)"); }));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return recorder.contains("[DECODER] decoderLoopSynth finished"); }, 30s));
    // The situation under test: the decoder is done but the output is not. Were the run already
    // over, the seek would be an ordinary one on a stopped clip.
    ASSERT_TRUE(player.isPlaying()) << "the run still plays out its last frames";

    ASSERT_TRUE(player.seekToFrame(10));
    // The seek ends the run before it returns, so there is no wait here.
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getCurrentFrameNumber(), 10);
    // The last write is the sought frame: none of the frames from 30 on that were still queued
    // came after it.
    EXPECT_EQ(writtenFrames(*recorded.log).back(), 10);

    // Played from there, the clip runs on from the sought frame.
    const size_t before = writtenFrames(*recorded.log).size();
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return writtenFrames(*recorded.log).size() >= before + 3; }, 30s));
    player.stop();
    const auto played = writtenFrames(*recorded.log);
    // The sought frame is written again as the first of the new run, as in any play from a parked
    // clip. Only three frames are compared, since the run is stopped at no exact point.
    EXPECT_EQ(std::vector<int64_t>(played.begin() + long(before), played.begin() + long(before) + 3),
              (std::vector<int64_t>{10, 11, 12}));
}

// What a picture written to the output shows at its centre.
enum class Shown { Black, Red, Other };
// Lets a failed comparison print the colour by name; GoogleTest finds the operator because it
// stands in the namespace of the enum.
std::ostream& operator<<(std::ostream& out, Shown shown) {
    return out << (shown == Shown::Black ? "black" : shown == Shown::Red ? "red" : "other");
}
// Black is asked for first and counts only when it is legal black in V210. A picture in another
// pixel format is Other, whatever it shows.
Shown shownBy(const PixelBuffer& picture) {
    if (test::isLegalBlackV210(picture)) return Shown::Black;
    if (picture.pixelFormat() != kPixelFormatV210) return Shown::Other;
    // Red in BT.709 at 10 bits: luma about 250, Cr about 960.
    const test::V210Sample centre = test::v210SampleAt(picture, picture.height() / 2, picture.width() / 2);
    // Full red has a luma of 64 + 876 × 0.2126, about 250, and a Cr of 512 + 448 = 960. The limits
    // leave room for rounding and for the conversion.
    return centre.y > 200 && centre.y < 300 && centre.cr > 900 ? Shown::Red : Shown::Other;
}
// Needs keepPictures set on the log. A frame recorded without its picture, or an empty log, gives
// Other and so matches neither Black nor Red.
Shown lastWritten(test::RecordingSinkLog& log) {
    const auto frames = log.framesSnapshot();
    return frames.empty() || !frames.back().picture ? Shown::Other : shownBy(*frames.back().picture);
}
// A missing preview does not count as black, so it cannot pass for a held frame.
bool previewIsBlack(VideoFilePlayer& player) {
    const RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
    if (!shown) return false;
    const Bgra centre = centreOf(*shown);
    return centre.r + centre.g + centre.b == 0;
}

TEST(SynthClip, AStillSetToStartInBlackArrivesBlackAndStaysBlackWhereHeld) {
    test::RecordedPlayer recorded = synthPlayer();
    // Set before the load, so that the very first write already keeps its picture for lastWritten.
    recorded.log->keepPictures = true;
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    // Asked for before the load because it applies to the next picture taken from a clip, here the
    // one the cue shows.
    player.setCueBlackOnNextExtract(true);
    ASSERT_TRUE(player.preloadAndShowMedia(redStill(), "", 2.0, 0));
    player.awaitFirstFrame();
    EXPECT_TRUE(recorder.contains("[FIRST-FRAME] synth cued at frame 0 (blackout=yes)"));
    // One write only: a red frame followed by black would be a flash of the still on the output.
    ASSERT_EQ(recorded.log->framesSnapshot().size(), 1u) << "black in place of the still, not after it";
    EXPECT_EQ(lastWritten(*recorded.log), Shown::Black);
    EXPECT_TRUE(previewIsBlack(player));

    struct Step {
        const char* name;
        int64_t frame;
        Shown shown;
        bool clearHoldFirst = false;
    };
    // The steps build on each other and must stay in this order. The hold belongs to frame 0: it
    // survives a visit to frame 10, which shows red, and ends only when it is cleared.
    const Step steps[] = {
        {"the window's delayed seek to the cued frame", 0, Shown::Black},
        {"another frame", 10, Shown::Red},
        {"back to the cued frame", 0, Shown::Black},
        {"the hold cleared", 0, Shown::Red, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.clearHoldFirst) player.clearCueBlackHold();
        const size_t before = recorded.log->framesSnapshot().size();
        ASSERT_TRUE(player.seekToFrame(step.frame));
        // Each stopped seek writes exactly one picture, so the last one written is surely that of
        // this step.
        ASSERT_EQ(recorded.log->framesSnapshot().size(), before + 1);
        EXPECT_EQ(lastWritten(*recorded.log), step.shown);
        // The preview must agree with the output: black on both or on neither.
        EXPECT_EQ(previewIsBlack(player), step.shown == Shown::Black);
    }

    // Asked for by a stopped seek: the seek shows black once, a seek by time its picture.
    player.setCueBlackOnNextExtract(true);
    // The request is used up by this one seek, so the next, to frame 21, shows the still again.
    ASSERT_TRUE(player.seekToFrame(20));
    EXPECT_EQ(lastWritten(*recorded.log), Shown::Black);
    ASSERT_TRUE(player.seekToFrame(21));
    EXPECT_EQ(lastWritten(*recorded.log), Shown::Red);
    player.setCueBlackOnNextExtract(true);
    // 0.4 s is frame 10. A seek by time shows its picture even though black was asked for just
    // before.
    ASSERT_TRUE(player.seekToTime(0.4));
    EXPECT_EQ(lastWritten(*recorded.log), Shown::Red);
}

TEST(SynthClip, ANextMovieTakesOverFromAStill) {
    test::RecordedPlayer recorded = synthPlayer();
    VideoFilePlayer& player = *recorded.player;
    ASSERT_TRUE(player.loadMediaFile(redStill(), "", 0.4));
    const std::string movie = test::testMediaPath(test::frameNumberedClip("25", 1));
    // The movie is made ready while the still is current, and this must not disturb the still,
    // which afterwards plays its full length.
    ASSERT_TRUE(player.preloadNextVideo(movie, false, -1, -1, false));
    ASSERT_TRUE(playToEnd(player));
    const size_t stillFrames = recorded.log->framesSnapshot().size();
    // 0.4 s at 25 frames a second is 10 frames. The count also marks where the movie's frames
    // begin in the log.
    EXPECT_EQ(stillFrames, 10u);

    ASSERT_TRUE(player.switchToNextVideo());
    // The switch hands over from the synthetic clip to the movie and starts it: there is no call
    // to play() before the wait.
    EXPECT_FALSE(player.parts().synth.isCurrent());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s));
    const auto numbers = test::writtenFrameNumbers(*recorded.log);
    std::vector<int64_t> expected(25);
    for (int64_t i = 0; i < 25; ++i) expected[size_t(i)] = i;
    // Skips the still's ten writes and then wants the movie's 25 frames from 0 to 24, none lost or
    // repeated at the changeover.
    EXPECT_EQ(std::vector<int64_t>(numbers.begin() + long(stillFrames), numbers.end()), expected);
}

}  // namespace
}  // namespace orvelo::engine
