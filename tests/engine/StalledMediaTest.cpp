// Media that stops answering in the middle of a clip, for real: a FIFO whose writer
// holds the pipe open after the first part of a clip, and a file on a FUSE mount whose
// reads stop being answered. A read there blocks in the kernel with no time limit of its
// own; the engine's reads must end at their deadline as a failed read, or at once when
// told to give up, and the player must stop, unload, load and be destroyed without
// waiting for the media.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "PlaybackTestSupport.h"
#include "StallingFifo.h"
#include "StallingFuseFile.h"
#include "engine/base/FourCC.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaSource.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::fileName;
using Clock = std::chrono::steady_clock;

// A clip a pipe can carry (no seek needed to read it): H.264 in an MPEG transport stream.
std::string streamedClip() { return test::testMediaPath(test::media::h264TransportStream()); }

size_t fileSize(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? size_t(status.st_size) : 0;
}

// The first third of the clip's bytes: many pictures, then silence.
size_t partBytes(const std::string& clip) { return fileSize(clip) / 3; }

std::string unansweredReadLine(const std::string& path, const char* seconds) {
    return std::string("[DECODER] read of \u201c") + fileName(path) + "\u201d got no answer within " + seconds +
           " s \u2014 treating it as a failed read; check that its drive or network share responds";
}

// A reader on the FIFO reads every picture of the part, then meets the stall: held, it
// fails at the deadline with its line; given up, it ends at once, cancelled; a writer
// that closes its end instead ends the clip cleanly.
TEST(StalledMedia, AReadOnAStalledPipeEndsAtItsDeadlineOrWhenGivenUp) {
    const std::string clip = streamedClip();
    ASSERT_FALSE(clip.empty());
    constexpr auto kLimit = 1000ms;
    struct Case {
        const char* name;
        bool closeWriter;
        bool giveUp;
        ClipReader::Status status;
        bool logsUnansweredRead;
        std::chrono::milliseconds atLeast, below;
    };
    const Case cases[] = {
        {"held", false, false, ClipReader::Status::Failed, true, kLimit, kLimit + 1500ms},
        {"given up", false, true, ClipReader::Status::Cancelled, false, 0ms, kLimit / 2},
        {"closed by its writer", true, false, ClipReader::Status::Completed, false, 0ms, kLimit / 2},
    };
    const test::ReadTimeLimit limit(kLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StallingFifo fifo(test::scratchFolder() + "/stalled-read.ts", clip, partBytes(clip));
        std::atomic<bool> giveUp{false};
        std::string error;
        auto reader = ClipReader::create(fifo.path(), 0, kPixelFormatV210, error, &giveUp);
        ASSERT_TRUE(reader) << error;
        ASSERT_TRUE(reader->start(0));
        log::Recorder recorder;
        int pictures = 0;
        // The pictures of the part come in order, one frame apart.
        while (!fifo.partWritten() || pictures < 10) {
            auto sample = reader->readNext();
            ASSERT_TRUE(sample);
            EXPECT_NEAR(sample->presentationSeconds, pictures * 0.04, 0.001);
            ++pictures;
        }
        if (c.closeWriter) fifo.closeWriter();
        std::thread giver;
        if (c.giveUp)
            giver = std::thread([&] {
                std::this_thread::sleep_for(100ms);
                giveUp = true;
            });
        // Drains what the pipe still holds, then waits at the stall.
        Clock::time_point lastPicture = Clock::now();
        while (reader->readNext()) lastPicture = Clock::now();
        const auto waited = Clock::now() - lastPicture;
        if (giver.joinable()) giver.join();
        EXPECT_EQ(reader->status(), c.status);
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LT(waited, c.below);
        EXPECT_EQ(recorder.contains(unansweredReadLine(fifo.path(), "1.0")), c.logsUnansweredRead);
    }
}

// A clip from a mounted file that stops answering: the pictures the reader holds come,
// then a read waits in the kernel. A held read fails at its deadline with its line; one
// given up ends at once, cancelled.
TEST(StalledMedia, AReadOfAMountedFileThatStopsAnsweringEndsAtItsDeadlineOrWhenGivenUp) {
    const std::string clip = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(clip.empty());
    test::StallingFuseFile mounted(clip, "stops-answering.mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    constexpr auto kLimit = 1000ms;
    struct Case {
        const char* name;
        bool giveUp;
        ClipReader::Status status;
        bool logsUnansweredRead;
        std::chrono::milliseconds atLeast, below;
    };
    const Case cases[] = {
        {"held", false, ClipReader::Status::Failed, true, kLimit, kLimit + 1500ms},
        {"given up", true, ClipReader::Status::Cancelled, false, 0ms, kLimit / 2},
    };
    const test::ReadTimeLimit limit(kLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> giveUp{false};
        std::string error;
        auto reader = ClipReader::create(mounted.path(), 0, kPixelFormatV210, error, &giveUp);
        ASSERT_TRUE(reader) << error;
        ASSERT_TRUE(reader->start(0));
        ASSERT_TRUE(reader->readNext());
        log::Recorder recorder;
        mounted.stall();
        std::thread giver;
        if (c.giveUp)
            giver = std::thread([&] {
                EXPECT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
                std::this_thread::sleep_for(100ms);
                giveUp = true;
            });
        Clock::time_point lastPicture = Clock::now();
        int pictures = 1;
        while (reader->readNext()) {
            lastPicture = Clock::now();
            ++pictures;
        }
        const auto waited = Clock::now() - lastPicture;
        if (giver.joinable()) giver.join();
        EXPECT_GT(mounted.readsWaiting(), 0) << "the reader ran out of pictures before it met the stall";
        EXPECT_LT(pictures, 90) << "every picture came: the read did not stall";
        EXPECT_EQ(reader->status(), c.status);
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LT(waited, c.below);
        EXPECT_EQ(recorder.contains(unansweredReadLine(mounted.path(), "1.0")), c.logsUnansweredRead);
        // The read given up still waits in the kernel, in the file's own thread.
        mounted.release();
    }
}

// A player whose decoder waits on media that stopped answering mid-clip.
struct StalledPlayer {
    test::RecordedPlayer recorded;
    std::string path;
};

// Waits until the frames stop coming; answers how many were written.
size_t awaitFramesToStop(test::RecordedPlayer& recorded) {
    size_t written = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        const size_t now = test::writtenCount(*recorded.log);
        const bool settled = now > 0 && now == written;
        written = now;
        std::this_thread::sleep_for(300ms);
        return settled;
    }));
    return written;
}

// Waits until the frames stop coming short of the clip's end: the decoder waits on the
// media.
void awaitTheStall(test::RecordedPlayer& recorded) {
    const size_t written = awaitFramesToStop(recorded);
    EXPECT_LT(int64_t(written), recorded.player->getFileInfo().totalFrames) << "the clip played to its end";
}

// The clip is loaded from a file that plays from a pipe that stops after `bytes`: its path
// is a link, turned to the FIFO once the clip has loaded and a stopped seek has read
// through the load's own open, so that the playing reader opens the path again and finds
// the pipe. Returns once the pipe holds the last of its bytes.
StalledPlayer playFromAPipeThatStops(const std::string& clip, size_t bytes, std::unique_ptr<test::StallingFifo>& fifo) {
    StalledPlayer stalled;
    stalled.path = test::scratchFolder() + "/stalls-while-playing.ts";
    const std::string fifoPath = test::scratchFolder() + "/stalls-while-playing.fifo";
    ::unlink(stalled.path.c_str());
    EXPECT_EQ(::symlink(clip.c_str(), stalled.path.c_str()), 0);
    stalled.recorded = test::loadWithRecordingSink(stalled.path);
    if (!stalled.recorded.player) return stalled;
    EXPECT_TRUE(stalled.recorded.player->seekToFrame(0));
    fifo = std::make_unique<test::StallingFifo>(fifoPath, clip, bytes);
    const std::string swap = stalled.path + ".swap";
    ::unlink(swap.c_str());
    EXPECT_EQ(::symlink(fifoPath.c_str(), swap.c_str()), 0);
    EXPECT_EQ(::rename(swap.c_str(), stalled.path.c_str()), 0);
    EXPECT_TRUE(stalled.recorded.player->play());
    EXPECT_TRUE(test::waitUntil([&] { return fifo->partWritten(); }));
    return stalled;
}

// As above, stopping after a third of the clip; returns once the frames have stopped.
StalledPlayer playUntilThePipeStalls(const std::string& clip, std::unique_ptr<test::StallingFifo>& fifo) {
    StalledPlayer stalled = playFromAPipeThatStops(clip, partBytes(clip), fifo);
    if (stalled.recorded.player) awaitTheStall(stalled.recorded);
    return stalled;
}

// The clip, with its sound, plays from a mounted file that stops answering after a few
// frames.
StalledPlayer playUntilTheMountStalls(test::StallingFuseFile& mounted) {
    StalledPlayer stalled;
    stalled.path = mounted.path();
    stalled.recorded = test::loadWithRecordingSink(stalled.path);
    if (!stalled.recorded.player) return stalled;
    EXPECT_TRUE(stalled.recorded.player->play());
    EXPECT_TRUE(test::waitUntil([&] { return test::writtenCount(*stalled.recorded.log) >= 5; }));
    mounted.stall();
    EXPECT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
    awaitTheStall(stalled.recorded);
    return stalled;
}

// What the operator does to the stalled player; the second argument is another clip.
using Operation = std::function<void(test::RecordedPlayer&, const std::string&)>;

const std::pair<const char*, Operation> kOperations[] = {
    {"stop", [](test::RecordedPlayer& recorded, const std::string&) { EXPECT_TRUE(recorded.player->stop()); }},
    {"unload", [](test::RecordedPlayer& recorded, const std::string&) { EXPECT_TRUE(recorded.player->unloadFile()); }},
    {"load", [](test::RecordedPlayer& recorded,
                const std::string& other) { EXPECT_TRUE(recorded.player->loadVideoFile(other)); }},
    {"destroy", [](test::RecordedPlayer& recorded, const std::string&) { recorded.player.reset(); }},
};

void expectPromptly(StalledPlayer& stalled, const Operation& operation) {
    const std::string other = test::testMediaPath(test::frameNumberedClip("25", 1));
    const auto started = Clock::now();
    operation(stalled.recorded, other);
    EXPECT_LT(Clock::now() - started, kMediaReadTimeLimit / 5);
    if (stalled.recorded.player) {
        EXPECT_FALSE(stalled.recorded.player->isPlaying());
    }
}

// Stop, unload, a new load and the player's destruction return well within the read's
// deadline while the decoder waits on a stalled pipe or a mounted file that stopped
// answering. A read given up on the mounted file still waits in the kernel when the
// player is gone; it ends when the file answers, with nothing it uses freed early (the
// sanitizer runs check that).
// A still whose file stops answering is said to be not responding, never damaged: its
// open and every read of it end at the read deadline.
TEST(StalledMedia, AStillThatDoesNotAnswerIsSaidToBeNotResponding) {
    const std::string still = test::testMediaPath(test::media::pngStill());
    ASSERT_FALSE(still.empty());
    test::StallingFuseFile mounted(still, "stops-answering.png");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    constexpr auto kLimit = 1000ms;
    const test::ReadTimeLimit limit(kLimit);
    mounted.stall();
    VideoFilePlayer player;
    const Clock::time_point asked = Clock::now();
    EXPECT_FALSE(player.loadVideoFile(mounted.path()));
    // The open and the few reads of a still each end at the deadline, one after the other;
    // a wait for the file itself would last until the test lets it answer.
    EXPECT_LT(Clock::now() - asked, 10 * kLimit);
    const std::string error = player.getLastLoadError();
    EXPECT_NE(error.find("\u201cstops-answering.png\u201d"), std::string::npos) << error;
    EXPECT_NE(error.find("not responding"), std::string::npos) << error;
    EXPECT_EQ(error.find("damaged"), std::string::npos) << error;
}

TEST(StalledMedia, ThePlayerLetsGoOfStalledMediaAtOnce) {
    const std::string streamed = streamedClip();
    ASSERT_FALSE(streamed.empty());
    for (const auto& [name, operation] : kOperations) {
        SCOPED_TRACE(std::string("pipe, then ") + name);
        std::unique_ptr<test::StallingFifo> fifo;
        StalledPlayer stalled = playUntilThePipeStalls(streamed, fifo);
        ASSERT_TRUE(stalled.recorded.player);
        expectPromptly(stalled, operation);
    }
    const std::string withSound = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(withSound.empty());
    for (const auto& [name, operation] : kOperations) {
        SCOPED_TRACE(std::string("mounted file, then ") + name);
        test::StallingFuseFile mounted(withSound, "stops-while-playing.mov");
        if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
        StalledPlayer stalled = playUntilTheMountStalls(mounted);
        ASSERT_TRUE(stalled.recorded.player);
        expectPromptly(stalled, operation);
        stalled.recorded.player.reset();
    }
}

// A player whose device, kept at a small output format (where transitions run), shows the
// clip at `path` cross-fading out.
test::RecordedPlayer crossFadingPlayer(const std::string& path) {
    test::RecordedPlayer recorded = test::playerWithRecordingSink();
    recorded.player->setDefaultOutputFormat(320, 180, 25.0);
    recorded.player->setAJAOutputMode(true);
    recorded.player->setOutgoingTransition(kTransitionCrossFade, 0.4, 0, 0);
    EXPECT_TRUE(recorded.player->loadVideoFile(path));
    return recorded;
}

// Plays `current` into a window toward the next clip, pre-rolled from the mount, whose
// pictures (the pre-roll's first open) or sound (its last) stop answering.
StalledPlayer playIntoAStalledNextClip(const std::string& current, test::StallingFuseFile& mounted, bool sound) {
    StalledPlayer stalled;
    stalled.path = current;
    stalled.recorded = crossFadingPlayer(current);
    if (!stalled.recorded.player) return stalled;
    EXPECT_TRUE(stalled.recorded.player->preloadNextMedia(mounted.path(), "", 0, false, -1, -1, false, 0, 0, 0));
    // The pre-roll's pictures read through its load's open, its sound through the last.
    mounted.stall(sound ? mounted.opens() : 1);
    EXPECT_TRUE(stalled.recorded.player->play());
    EXPECT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
    awaitFramesToStop(stalled.recorded);
    EXPECT_TRUE(stalled.recorded.player->parts().window.isOpen()) << "the window ran through";
    return stalled;
}

// Loops the clip on the mount with a cross-fade, so that the decoder pre-rolls the clip's
// own IN before the window; the pre-roll's sound stops answering as it is opened.
StalledPlayer loopIntoAStalledPrerollSound(test::StallingFuseFile& mounted) {
    StalledPlayer stalled;
    stalled.path = mounted.path();
    stalled.recorded = crossFadingPlayer(mounted.path());
    if (!stalled.recorded.player) return stalled;
    stalled.recorded.player->setLooping(true);
    // Playing opens the file for the clip's sound; the loop pre-roll then opens it for its
    // pictures, then for its sound.
    mounted.stall(mounted.opens() + 3);
    EXPECT_TRUE(stalled.recorded.player->play());
    EXPECT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
    awaitFramesToStop(stalled.recorded);
    EXPECT_FALSE(stalled.recorded.player->parts().nextSlot.loopPrerollReady()) << "the pre-roll was made";
    return stalled;
}

// The next clip's pictures and sound that a transition window reads, and the sound the
// loop pre-roll opens, are read on the decoder thread through opens of their own: stop,
// unload, a new load and the player's destruction give them up at once, as they do the
// clip's own reads, instead of waiting out the read's or the open's deadline.
TEST(StalledMedia, ThePlayerLetsGoOfAStalledNextClipAtOnce) {
    const std::string withSound = test::testMediaPath(test::media::proRes2997DropFrame());
    const std::string current = test::testMediaPath(test::frameNumberedClip("25", 2));
    ASSERT_FALSE(withSound.empty());
    ASSERT_FALSE(current.empty());
    using Stall = std::function<StalledPlayer(test::StallingFuseFile&)>;
    const std::pair<const char*, Stall> stalls[] = {
        {"the next clip's pictures in a window",
         [&](test::StallingFuseFile& mounted) { return playIntoAStalledNextClip(current, mounted, false); }},
        {"the next clip's sound in a window",
         [&](test::StallingFuseFile& mounted) { return playIntoAStalledNextClip(current, mounted, true); }},
        {"the loop pre-roll's sound", loopIntoAStalledPrerollSound},
    };
    for (const auto& [stallName, stall] : stalls) {
        for (const auto& [name, operation] : kOperations) {
            SCOPED_TRACE(std::string(stallName) + ", then " + name);
            test::StallingFuseFile mounted(withSound, "next-stalls.mov");
            if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
            StalledPlayer stalled = stall(mounted);
            ASSERT_TRUE(stalled.recorded.player);
            expectPromptly(stalled, operation);
            stalled.recorded.player.reset();
        }
    }
}

// The clip's sound is read through an open of its own, on the decoder thread: a stop
// gives up its open and its reads as it does the pictures'.
TEST(StalledMedia, AStopDoesNotWaitForTheSoundOfAClipOnStalledMedia) {
    const std::string withSound = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(withSound.empty());
    struct Case {
        const char* name;
        int framesBeforeTheStall;
        std::string line;
    };
    const Case cases[] = {
        {"its open", 0, "[AUDIO] buildAudioSlots: The open of \u201csound-open.mov\u201d was given up."},
        {"a read", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StallingFuseFile mounted(withSound, c.framesBeforeTheStall ? "sound-read.mov" : "sound-open.mov");
        if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
        auto recorded = test::loadWithRecordingSink(mounted.path());
        ASSERT_TRUE(recorded.player);
        // Playing opens the file once more, for the sound: the pictures read through the
        // load's open.
        const int soundOpen = mounted.opens() + 1;
        if (c.framesBeforeTheStall == 0) mounted.stall(soundOpen);
        log::Recorder recorder;
        ASSERT_TRUE(recorded.player->play());
        if (c.framesBeforeTheStall > 0) {
            ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 5; }));
            mounted.stall(soundOpen);
        }
        ASSERT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
        const auto started = Clock::now();
        EXPECT_TRUE(recorded.player->stop());
        EXPECT_LT(Clock::now() - started, kMediaReadTimeLimit / 5);
        if (!c.line.empty()) {
            EXPECT_TRUE(recorder.contains(c.line)) << c.line;
        }
        recorded.player.reset();
    }
}

// Paused while the decoder waits on the media: the frames it delivers once the media
// answers again wait for the resume, and then play on from the paused frame in order.
TEST(StalledMedia, FramesThatArriveWhilePausedWaitForTheResume) {
    const std::string clip = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(clip.empty());
    test::StallingFuseFile mounted(clip, "answers-again.mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(29.97, log));
    ASSERT_TRUE(player.loadVideoFile(mounted.path()));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 5; }));
    mounted.stall();
    ASSERT_TRUE(test::waitUntil([&] { return mounted.readsWaiting() > 0; }));
    // The queue runs dry: the output's thread waits for the next frame.
    ASSERT_TRUE(test::waitUntil([&] { return player.parts().frameQueue.size() == 0; }));
    std::this_thread::sleep_for(100ms);

    ASSERT_TRUE(player.pause());
    const size_t pausedWrites = test::writtenCount(*log);
    const int64_t pausedAt = test::writtenFrameNumbers(*log).back();
    // The decoder finishes the frame it was reading, then waits for the resume itself.
    const int64_t awaited = player.parts().run.decoderPosition();
    mounted.release();
    ASSERT_TRUE(test::waitUntil([&] { return player.parts().run.decoderPosition() > awaited; }))
        << "the decoder did not go on once the media answered";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(test::writtenCount(*log), pausedWrites) << "a frame played after the pause";
    EXPECT_EQ(player.getCurrentFrameNumber(), pausedAt);

    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= pausedWrites + 5; }));
    EXPECT_TRUE(player.stop());
    const std::vector<int64_t> played = test::writtenFrameNumbers(*log);
    for (size_t i = pausedWrites; i < pausedWrites + 5; ++i)
        EXPECT_EQ(played[i], played[i - 1] + 1) << "the resume did not play on in order at write " << i;
}

// A read of the clip's sound that gets no answer in time ends the sound with the read's
// line; the pictures, read through an open of their own, play on to the end.
TEST(StalledMedia, ASoundReadWithNoAnswerEndsTheSoundAndThePicturesPlayOn) {
    const std::string withSound = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(withSound.empty());
    test::StallingFuseFile mounted(withSound, "sound-times-out.mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    const test::ReadTimeLimit limit(300ms);
    auto recorded = test::loadWithRecordingSink(mounted.path());
    ASSERT_TRUE(recorded.player);
    const int soundOpen = mounted.opens() + 1;
    log::Recorder recorder;
    ASSERT_TRUE(recorded.player->play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 5; }));
    mounted.stall(soundOpen);
    EXPECT_TRUE(test::waitUntil([&] { return recorder.contains(unansweredReadLine(mounted.path(), "0.3")); }));
    ASSERT_TRUE(test::waitUntil([&] { return !recorded.player->isPlaying(); }));
    EXPECT_EQ(int64_t(test::writtenCount(*recorded.log)), recorded.player->getFileInfo().totalFrames);
    recorded.player.reset();
}

// A transport stream of a steady 2.2 Mbit/s, so that its first megabyte holds a few
// seconds of its pictures and the rest is still to come.
test::MediaRecipe steadyRateTransportStream() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 8);
    for (const char* argument : {"-c:v",     "libx264", "-preset",      "veryfast",    "-pix_fmt", "yuv420p",  "-g",
                                 "50",       "-b:v",    "2M",           "-minrate",    "2M",       "-maxrate", "2M",
                                 "-bufsize", "1M",      "-x264-params", "nal-hrd=cbr", "-muxrate", "2.2M"})
        arguments.emplace_back(argument);
    return {"band25-h264-cbr.ts", arguments};
}

// The start of the line that says the clip's source is not responding.
std::string notRespondingLine(const std::string& path) {
    return "[EMIT] \u201c" + fileName(path) + "\u201d is not responding: ";
}

// How many times the log said that the clip at `path` is not responding.
size_t notRespondingLines(const log::Recorder& recorder, const std::string& path) {
    const std::vector<std::string> lines = recorder.lines();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(notRespondingLine(path)) != std::string::npos;
    }));
}

// A stream played from a pipe that stops after its first megabyte: once the frame queue
// has run dry on the unanswered read, the transport says that the source is not responding
// and the log says so once; the read's deadline then ends the clip, with no re-open that
// would wait a second deadline out on a frozen picture, and the flag goes down with the run.
TEST(StalledMedia, AStreamThatStopsMidPlayIsNotRespondingThenEndsAtItsReadDeadline) {
    const std::string clip = test::testMediaPath(steadyRateTransportStream());
    ASSERT_FALSE(clip.empty());
    constexpr size_t kStopsAfter = size_t(1) << 20;
    ASSERT_GT(fileSize(clip), 2 * kStopsAfter) << "the stream ends within the part the pipe carries";
    constexpr auto kDeadline = 4s;
    const test::ReadTimeLimit limit(kDeadline);
    log::Recorder recorder;
    std::unique_ptr<test::StallingFifo> fifo;
    StalledPlayer stalled = playFromAPipeThatStops(clip, kStopsAfter, fifo);
    ASSERT_TRUE(stalled.recorded.player);
    VideoFilePlayer& player = *stalled.recorded.player;

    // From the last time the queue ran dry until the flag went up.
    std::optional<Clock::time_point> dry;
    bool raised = false;
    EXPECT_TRUE(test::waitUntil([&] {
        if (player.getPlaybackState().sourceNotResponding) return raised = true;
        if (player.parts().frameQueue.size() > 0)
            dry.reset();
        else if (!dry && player.isPlaying())
            dry = Clock::now();
        return !player.isPlaying();
    })) << "the clip did not end";
    ASSERT_TRUE(raised) << "the source was never said to be not responding";
    ASSERT_TRUE(dry);
    const Clock::time_point raisedAt = Clock::now();
    EXPECT_LT(raisedAt - *dry, 2500ms) << "the flag went up long after the queue ran dry";
    EXPECT_TRUE(player.isPlaying()) << "the flag went up only as the clip ended";
    EXPECT_GT(test::writtenCount(*stalled.recorded.log), 25u) << "the pipe's part did not play before the stop";
    EXPECT_TRUE(test::waitUntil([&] { return test::loggedWith(recorder, notRespondingLine(stalled.path)); }));

    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s)) << "the clip did not end";
    // The read that waited began before the queue ran dry; a re-open would wait as long again.
    EXPECT_LT(Clock::now() - *dry, 2 * kDeadline) << "the clip ended after a second deadline";
    EXPECT_FALSE(player.getPlaybackState().sourceNotResponding);
    EXPECT_TRUE(recorder.contains(unansweredReadLine(stalled.path, "4.0")));
    EXPECT_TRUE(test::loggedWith(recorder, "is not responding at frame"))
        << "the clip did not end on the unanswered read";
    EXPECT_FALSE(test::loggedWith(recorder, "recovered at frame"));
    EXPECT_EQ(notRespondingLines(recorder, stalled.path), 1u);
}

// A mounted file that stops answering while it plays, then answers again: the flag goes
// up while the output has nothing to show, and down again once frames flow, the clip
// playing on in order to its end.
TEST(StalledMedia, TheSourceIsNotRespondingOnlyUntilItAnswersAgain) {
    const std::string clip = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(clip.empty());
    test::StallingFuseFile mounted(clip, "answers-late.mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    // Far beyond the release, however slowly the machine gets there.
    const test::ReadTimeLimit limit(60s);
    auto recorded = test::loadWithRecordingSink(mounted.path());
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    log::Recorder recorder;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) >= 5; }));
    EXPECT_FALSE(player.getPlaybackState().sourceNotResponding) << "raised while frames flowed";
    mounted.stall();
    ASSERT_TRUE(test::waitUntil([&] { return test::loggedWith(recorder, notRespondingLine(mounted.path())); }));
    EXPECT_TRUE(player.getPlaybackState().sourceNotResponding);
    EXPECT_TRUE(player.isPlaying());
    const size_t writtenInTheStall = test::writtenCount(*recorded.log);

    mounted.release();
    EXPECT_TRUE(test::waitUntil([&] { return !player.getPlaybackState().sourceNotResponding; }));
    EXPECT_TRUE(test::waitUntil(
        [&] { return recorder.contains("[EMIT] \u201canswers-late.mov\u201d answers again \u2014 playing on"); }));
    EXPECT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > writtenInTheStall + 5; }));
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }, 30s));
    const std::vector<int64_t> played = test::writtenFrameNumbers(*recorded.log);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), player.getFileInfo().totalFrames - 1) << "the clip did not play to its end";
    for (size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i], played[i - 1] + 1) << "at write " << i;
    EXPECT_EQ(notRespondingLines(recorder, mounted.path()), 1u);
}

}  // namespace
}  // namespace orvelo::engine
