// Media that stops answering in the middle of a clip, for real: a FIFO whose writer
// holds the pipe open after the first part of a clip. A read there blocks in the kernel
// with no time limit of its own; the engine's reads must end at their deadline as a
// failed read, or at once when told to give up, and the player must stop, unload, load
// and be destroyed without waiting for the media.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "PlaybackTestSupport.h"
#include "StallingFifo.h"
#include "engine/ClipReader.h"
#include "engine/FourCC.h"
#include "engine/MediaSource.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A clip a pipe can carry (no seek needed to read it): H.264 in an MPEG transport stream.
std::string streamedClip() { return test::testMediaPath(test::media::h264TransportStream()); }

size_t fileSize(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? size_t(status.st_size) : 0;
}

// The first third of the clip's bytes: many pictures, then silence.
size_t partBytes(const std::string& clip) { return fileSize(clip) / 3; }

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string unansweredReadLine(const std::string& path, const char* seconds) {
    return std::string("[DECODER] read of \u201c") + fileName(path) + "\u201d got no answer within " + seconds +
           " s \u2014 treating it as a failed read; check that its drive or network share responds";
}

class ReadTimeLimit {
public:
    explicit ReadTimeLimit(std::chrono::milliseconds limit) { setMediaReadTimeLimit(limit); }
    ~ReadTimeLimit() { setMediaReadTimeLimit(kMediaReadTimeLimit); }
};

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
    const ReadTimeLimit limit(kLimit);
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
        const auto stalledFrom = Clock::now();
        Clock::time_point lastPicture = stalledFrom;
        while (reader->readNext()) lastPicture = Clock::now();
        const auto waited = Clock::now() - lastPicture;
        if (giver.joinable()) giver.join();
        EXPECT_EQ(reader->status(), c.status);
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LT(waited, c.below);
        EXPECT_EQ(recorder.contains(unansweredReadLine(fifo.path(), "1.0")), c.logsUnansweredRead);
    }
}

// A clip loaded from a file that plays from a pipe: the path is a link, turned to the
// FIFO once the clip has loaded, so that the playing reader opens the pipe.
struct StalledPlayer {
    test::RecordedPlayer recorded;
    std::unique_ptr<test::StallingFifo> fifo;
    std::string link;
};

StalledPlayer playUntilTheStall(const std::string& clip) {
    StalledPlayer stalled;
    stalled.link = test::scratchFolder() + "/stalls-while-playing.ts";
    const std::string fifoPath = test::scratchFolder() + "/stalls-while-playing.fifo";
    ::unlink(stalled.link.c_str());
    EXPECT_EQ(::symlink(clip.c_str(), stalled.link.c_str()), 0);
    stalled.recorded = test::loadWithRecordingSink(stalled.link);
    if (!stalled.recorded.player) return stalled;
    stalled.fifo = std::make_unique<test::StallingFifo>(fifoPath, clip, partBytes(clip));
    const std::string swap = stalled.link + ".swap";
    ::unlink(swap.c_str());
    EXPECT_EQ(::symlink(fifoPath.c_str(), swap.c_str()), 0);
    EXPECT_EQ(::rename(swap.c_str(), stalled.link.c_str()), 0);
    EXPECT_TRUE(stalled.recorded.player->play());
    // The part is played out and the decoder waits on the pipe.
    EXPECT_TRUE(test::waitUntil([&] { return stalled.fifo->partWritten(); }));
    size_t written = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        const size_t now = test::writtenCount(*stalled.recorded.log);
        const bool settled = now > 0 && now == written;
        written = now;
        std::this_thread::sleep_for(300ms);
        return settled;
    }));
    return stalled;
}

// Stop, unload, a new load and the player's destruction return well within the read's
// deadline while the decoder waits on the stalled pipe. Destruction leaves nothing the
// read still uses freed (the sanitizer runs check it).
TEST(StalledMedia, ThePlayerLetsGoOfAStalledPipeAtOnce) {
    const std::string clip = streamedClip();
    ASSERT_FALSE(clip.empty());
    const std::string other = test::testMediaPath(test::frameNumberedClip("25", 1));
    const std::pair<const char*, std::function<void(test::RecordedPlayer&)>> operations[] = {
        {"stop", [](test::RecordedPlayer& recorded) { EXPECT_TRUE(recorded.player->stop()); }},
        {"unload", [](test::RecordedPlayer& recorded) { EXPECT_TRUE(recorded.player->unloadFile()); }},
        {"load", [&](test::RecordedPlayer& recorded) { EXPECT_TRUE(recorded.player->loadVideoFile(other)); }},
        {"destroy", [](test::RecordedPlayer& recorded) { recorded.player.reset(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        StalledPlayer stalled = playUntilTheStall(clip);
        ASSERT_TRUE(stalled.recorded.player);
        const auto started = Clock::now();
        operation(stalled.recorded);
        EXPECT_LT(Clock::now() - started, kMediaReadTimeLimit / 5);
        if (stalled.recorded.player) {
            EXPECT_FALSE(stalled.recorded.player->isPlaying());
        }
    }
}

// With its deadline shortened, the playing read on the stalled pipe fails with its line
// and the decoder goes on to recover, until a stop ends the recovery's open.
TEST(StalledMedia, APlayingReadOnAStalledPipeFailsAtItsDeadline) {
    const std::string clip = streamedClip();
    ASSERT_FALSE(clip.empty());
    const ReadTimeLimit limit(300ms);
    log::Recorder recorder;
    StalledPlayer stalled = playUntilTheStall(clip);
    ASSERT_TRUE(stalled.recorded.player);
    EXPECT_TRUE(test::waitUntil([&] { return recorder.contains(unansweredReadLine(stalled.link, "0.3")); }));
    const auto started = Clock::now();
    EXPECT_TRUE(stalled.recorded.player->stop());
    EXPECT_LT(Clock::now() - started, kMediaOpenTimeLimit / 5);
}

}  // namespace
}  // namespace orvelo::engine
