// Clips whose media fails them while they play: a copy that stopped half-way sought into
// its missing part, a copy cut at a tenth, and a mounted file that stops answering. Each
// ends the way a clip ends (once, with the end report), on the last picture really put on
// the output, or, looping, wraps to its IN; none leaves the output frozen on a picture while
// the player says it plays, and the time left never reads below zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>

#include "PlaybackTestSupport.h"
#include "StallingFuseFile.h"
#include "engine/media/MediaSource.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::fileName;

constexpr int64_t kTenSecondClipFrames = 250;  // 10 s at 25 fps
constexpr double kFrameSeconds = 1.0 / 25;

// The clip's index goes first, as in a file written for streaming, so that a copy cut
// anywhere past it still opens and plays up to its cut.
test::MediaRecipe streamableTenSecondClip(const char* name, std::vector<std::string> video) {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 10);
    for (const char* part : {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=10"}) arguments.push_back(part);
    arguments.insert(arguments.end(), video.begin(), video.end());
    for (const char* part : {"-movflags", "+faststart"}) arguments.push_back(part);
    return {name, arguments};
}

// H.264 with a key frame every second, AAC sound, in MP4.
test::MediaRecipe h264Mp4() {
    return streamableTenSecondClip("faulty-end-h264.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                                                           "yuv420p", "-g", "25", "-c:a", "aac"});
}
// Every picture a key frame, PCM sound, in QuickTime.
test::MediaRecipe proResMov() {
    return streamableTenSecondClip("faulty-end-prores.mov",
                                   {"-c:v", "prores_ks", "-profile:v", "0", "-c:a", "pcm_s16le"});
}

// The first `share` of the clip's bytes.
std::string cutShare(const std::string& clip, const std::string& name, double share) {
    return test::cutCopy(clip, name, int64_t(double(std::filesystem::file_size(clip)) * share));
}

void keepLeast(std::atomic<double>& least, double value) {
    double seen = least.load();
    while (value < seen && !least.compare_exchange_weak(seen, value)) {
    }
}

std::atomic<int> gEndReports{0};
void countEndReport() { ++gEndReports; }

// A player on a device that takes a frame at each slot of a 25 fps grid, as a card does,
// counting its end reports and the least time left it reported at any write.
struct WatchedPlayer {
    test::RecordedPlayer recorded;
    std::shared_ptr<std::atomic<double>> leastRemaining =
        std::make_shared<std::atomic<double>>(std::numeric_limits<double>::infinity());

    VideoFilePlayer& player() { return *recorded.player; }
    // The frame number on the picture last put on the output (-1: none).
    int64_t lastShown() {
        const std::vector<int64_t> frames = test::writtenFrameNumbers(*recorded.log);
        return frames.empty() ? -1 : frames.back();
    }
    void noteRemaining() { keepLeast(*leastRemaining, player().getPlaybackState().remainingTime); }
};

WatchedPlayer watchedPlayer(const std::string& path) {
    test::RecordingSinkOptions options;
    options.waitRate = 25;
    WatchedPlayer watched{test::loadWithRecordingSink(path, options)};
    gEndReports = 0;
    if (!watched.recorded.player) return watched;
    VideoFilePlayer* player = watched.recorded.player.get();
    player->setVideoEndedCallback(countEndReport);
    std::lock_guard lock(watched.recorded.log->mutex);
    watched.recorded.log->reportedFrame = [player, least = watched.leastRemaining] {
        const PlaybackState state = player->getPlaybackState();
        keepLeast(*least, state.remainingTime);
        return state.currentFrame;
    };
    return watched;
}

// Sought while playing to frame 240 of a copy that stopped half-way, where no picture
// can be read: the seek returns, the output never shows a picture from there, and the
// clip ends once on the frame it showed, or, looping, goes on from its IN.
TEST(FaultyMediaEnd, ASeekWhilePlayingIntoMissingDataEndsOnTheFrameShownOrLoopsToIn) {
    const std::string clip = test::testMediaPath(h264Mp4());
    ASSERT_FALSE(clip.empty());
    constexpr int64_t kSought = 240;
    struct Case {
        const char* name;
        bool looping;
        const char* outcome;
    };
    const Case cases[] = {
        {"plain", false, "ending the clip on the frame shown"},
        {"looping", true, "looping to IN=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string half = cutShare(clip, std::string("half-") + c.name + ".mp4", 0.5);
        WatchedPlayer watched = watchedPlayer(half);
        ASSERT_TRUE(watched.recorded.player);
        VideoFilePlayer& player = watched.player();
        player.setLooping(c.looping);
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 24; }));
        const size_t writtenBeforeSeek = test::writtenCount(*watched.recorded.log);
        EXPECT_TRUE(player.seekToFrame(kSought));
        const std::string line = "[DECODER] seek to frame 240 of \u201c" + fileName(half) +
                                 "\u201d cannot be read there \u2014 " + c.outcome;
        EXPECT_TRUE(test::waitUntil([&] { return recorder.contains(line); })) << line;

        if (!c.looping) {
            ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
            EXPECT_EQ(gEndReports.load(), 1);
            EXPECT_EQ(player.getCurrentFrameNumber(), watched.lastShown());
            EXPECT_LT(watched.lastShown(), 50) << "the output went on past the frame shown at the seek";
        } else {
            // The output goes on from IN, frame after frame.
            std::vector<int64_t> afterSeek;
            ASSERT_TRUE(test::waitUntil([&] {
                const std::vector<int64_t> frames = test::writtenFrameNumbers(*watched.recorded.log);
                afterSeek.assign(frames.begin() + std::ptrdiff_t(writtenBeforeSeek), frames.end());
                return std::count(afterSeek.begin(), afterSeek.end(), 0) == 1 && afterSeek.back() >= 10;
            }));
            const auto in = std::find(afterSeek.begin(), afterSeek.end(), 0);
            for (auto frame = in; frame != afterSeek.end(); ++frame)
                EXPECT_EQ(*frame, frame - in) << "the output did not go on from IN";
            EXPECT_TRUE(player.isPlaying());
            EXPECT_EQ(gEndReports.load(), 0);
            EXPECT_TRUE(player.stop());
        }
        for (const int64_t frame : test::writtenFrameNumbers(*watched.recorded.log)) EXPECT_LT(frame, kSought);
        watched.noteRemaining();
        EXPECT_GE(watched.leastRemaining->load(), 0.0);
    }
}

// A copy cut at a tenth plays its first second and ends there, once: the player reports
// the last picture shown, and the clip's length becomes what could be played, so that no
// time is left at its end.
TEST(FaultyMediaEnd, AClipCutShortReportsTheLastPictureShownAndThePlayableLength) {
    struct Case {
        const char* name;
        test::MediaRecipe recipe;
    };
    const Case cases[] = {
        {"h264.mp4", h264Mp4()},
        {"prores.mov", proResMov()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = test::testMediaPath(c.recipe);
        ASSERT_FALSE(clip.empty());
        WatchedPlayer watched = watchedPlayer(cutShare(clip, std::string("tenth-") + c.name, 0.1));
        ASSERT_TRUE(watched.recorded.player);
        VideoFilePlayer& player = watched.player();
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

        const std::vector<int64_t> frames = test::writtenFrameNumbers(*watched.recorded.log);
        ASSERT_FALSE(frames.empty());
        for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
        const int64_t lastShown = frames.back();
        EXPECT_GT(lastShown, kTenSecondClipFrames / 20) << "the readable part did not play";
        EXPECT_LT(lastShown, kTenSecondClipFrames / 5) << "more played than the copy holds";
        EXPECT_EQ(gEndReports.load(), 1);
        EXPECT_EQ(player.getCurrentFrameNumber(), lastShown);
        const VideoFileInfo info = player.getFileInfo();
        EXPECT_EQ(info.totalFrames, lastShown + 1);
        EXPECT_NEAR(info.duration, double(lastShown + 1) * kFrameSeconds, 1e-9);
        const PlaybackState state = player.getPlaybackState();
        EXPECT_NEAR(state.remainingTime, kFrameSeconds, 1e-9) << "the last picture's own interval is what is left";
        EXPECT_GE(watched.leastRemaining->load(), 0.0);
    }
}

// A mounted file that stops answering while the clip plays: once its read has waited out
// its deadline the clip ends, with no re-open to wait on, once, on the last picture shown,
// and the time left never reads below zero.
TEST(FaultyMediaEnd, ASourceThatStopsAnsweringEndsTheClipOnceOnTheLastPictureShown) {
    const std::string clip = test::testMediaPath(h264Mp4());
    ASSERT_FALSE(clip.empty());
    test::StallingFuseFile mounted(clip, "stops-answering.mp4");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    const test::ReadTimeLimit limit(300ms);
    // Gone before the mount it reads.
    WatchedPlayer watched = watchedPlayer(mounted.path());
    ASSERT_TRUE(watched.recorded.player);
    VideoFilePlayer& player = watched.player();
    log::Recorder recorder;
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 24; }));
    mounted.stall();
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    EXPECT_TRUE(
        test::loggedWith(recorder, "[DECODER] read of \u201cstops-answering.mp4\u201d got no answer within 0.3 s"));
    EXPECT_TRUE(test::loggedWith(recorder, "[DECODER] \u201cstops-answering.mp4\u201d is not responding at frame"));
    EXPECT_EQ(gEndReports.load(), 1);
    const int64_t lastShown = watched.lastShown();
    EXPECT_LT(lastShown, kTenSecondClipFrames - 1) << "every picture came: the file never stopped answering";
    EXPECT_EQ(player.getCurrentFrameNumber(), lastShown);
    watched.noteRemaining();
    EXPECT_GE(watched.leastRemaining->load(), 0.0);
}

}  // namespace
}  // namespace orvelo::engine
