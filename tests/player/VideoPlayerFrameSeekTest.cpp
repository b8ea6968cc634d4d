// Frame seeks handed to the player's worker over a real engine: the main loop goes on while
// the file does not answer, a seek not yet begun gives way to a later one, the player reads
// as seeking until the last one lands, a seek asked for before a newer cue is dropped, and
// how long recent seeks took is told (a Backup's corrective cut reckons with it).

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include <unistd.h>

#include <functional>
#include <string>

#include "AnswerUnlessDone.h"
#include "Patience.h"
#include "PlayerWorld.h"
#include "StallingFuseFile.h"
#include "VideoPlayerTestSupport.h"
#include "log/Log.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

using VideoPlayerFrameSeek = test::PlayerWorldTest;

bool settled(VideoPlayer& player) {
    return QTest::qWaitFor([&] { return !player.clipWorkPending(); }, test::kPatienceMs);
}

bool cueAndWait(VideoPlayer& player, const std::string& path) {
    return player.preloadAndShowFirstFrame(QString::fromStdString(path), 0) && settled(player) &&
           player.isFileLoaded() && player.getCurrentFilePath() == QString::fromStdString(path);
}

TEST_F(VideoPlayerFrameSeek, SeeksAskedWhileTheFileDoesNotAnswerLeaveTheLoopTurningAndTheLastWins) {
    // Every frame a key frame: a seek reads its own frame from the file.
    engine::test::StallingFuseFile mounted(test::proResPlayerTestClip(2),
                                           "seek-stall-" + std::to_string(::getpid()) + ".mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    VideoPlayer player(world.services());
    ASSERT_TRUE(cueAndWait(player, mounted.path()));
    log::Recorder recorder;

    mounted.stall();
    test::AnswerUnlessDone answer([&mounted] { mounted.release(); });
    ASSERT_TRUE(player.seekToFrame(40));
    // Back at once, while the engine's read waits in the file system.
    ASSERT_FALSE(answer.done()) << "the seek waited for the file on the main thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > 0; }, test::kPatienceMs))
        << "the seek never read the file";
    for (const std::int64_t frame : {10, 20, 30}) EXPECT_TRUE(player.seekToFrame(frame));
    bool turned = false;
    QMetaObject::invokeMethod(
        &player, [&turned] { turned = true; }, Qt::QueuedConnection);
    QTest::qWait(100);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(player.isInternalSeeking());
    EXPECT_TRUE(player.clipWorkPending());
    EXPECT_TRUE(recorder.contains("[SEEK] Seek to frame 20 replaces the one not yet begun"));
    EXPECT_TRUE(recorder.contains("[SEEK] Seek to frame 30 replaces the one not yet begun"));

    mounted.release();
    ASSERT_TRUE(settled(player));
    EXPECT_FALSE(player.isInternalSeeking());
    EXPECT_EQ(player.currentFrameNumberLive(), 30);
    EXPECT_EQ(player.playbackState().currentFrame, 30);
    // The engine ran the seek under way and the last one asked for, nothing in between.
    EXPECT_TRUE(recorder.contains("[FRAME-SEEK] Input frame number: 40"));
    EXPECT_FALSE(recorder.contains("[FRAME-SEEK] Input frame number: 10"));
    EXPECT_FALSE(recorder.contains("[FRAME-SEEK] Input frame number: 20"));
    EXPECT_TRUE(recorder.contains("[FRAME-SEEK] Input frame number: 30"));
}

TEST_F(VideoPlayerFrameSeek, TheLongestOfTheRecentSeeksIsToldUntilQuickerOnesTakeItsPlace) {
    engine::test::StallingFuseFile mounted(test::proResPlayerTestClip(2),
                                           "seek-time-" + std::to_string(::getpid()) + ".mov");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    VideoPlayer player(world.services());
    ASSERT_TRUE(cueAndWait(player, mounted.path()));
    EXPECT_EQ(player.recentSeekNs(), 0) << "a cue is no seek";

    // A seek that waits a second for the file took at least that long.
    mounted.stall();
    ASSERT_TRUE(player.seekToFrame(40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > 0; }, test::kPatienceMs));
    QTest::qWait(1000);
    mounted.release();
    ASSERT_TRUE(settled(player));
    const std::int64_t stalledNs = player.recentSeekNs();
    EXPECT_GE(stalledNs, 1'000'000'000);

    // It stays the one told while it is among the last few, and goes after them.
    for (std::int64_t frame = 10; frame < 10 + std::int64_t(SeekDurations::kKept); ++frame) {
        EXPECT_EQ(player.recentSeekNs(), stalledNs);
        ASSERT_TRUE(player.seekToFrame(frame));
        ASSERT_TRUE(settled(player));
    }
    EXPECT_GT(player.recentSeekNs(), 0);
    EXPECT_LT(player.recentSeekNs(), stalledNs);
}

struct StaleSeekCase {
    const char* name;
    std::function<bool(VideoPlayer&)> seek;
};

TEST_F(VideoPlayerFrameSeek, ASeekAskedForBeforeANewerCueDoesNotRunOnTheNewClip) {
    const std::string clips[] = {test::playerTestClip(2), test::proResPlayerTestClip(2)};
    const StaleSeekCase cases[] = {
        {"to a frame", [](VideoPlayer& player) { return player.seekToFrame(30); }},
        {"to a frame in black", [](VideoPlayer& player) { return player.seekToFrameInBlack(30); }},
        {"to a time", [](VideoPlayer& player) { return player.seekToTime(1.2); }},
    };
    VideoPlayer player(world.services());
    int next = 0;
    for (const StaleSeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& older = clips[next];
        const std::string& newer = clips[1 - next];
        next = 1 - next;
        log::Recorder recorder;
        // The seek follows a cue in flight, and a newer cue comes before it has begun.
        ASSERT_TRUE(player.preloadAndShowFirstFrame(QString::fromStdString(older), 0));
        ASSERT_TRUE(c.seek(player));
        ASSERT_TRUE(player.preloadAndShowFirstFrame(QString::fromStdString(newer), 0));
        EXPECT_FALSE(player.isInternalSeeking());
        ASSERT_TRUE(settled(player));
        QTest::qWait(50);  // a seek by time waits for the worker to go idle first
        EXPECT_EQ(player.getCurrentFilePath(), QString::fromStdString(newer));
        EXPECT_EQ(player.currentFrameNumberLive(), 0);
        EXPECT_EQ(player.playbackState().currentFrame, 0);
        EXPECT_FALSE(player.isInternalSeeking());
        EXPECT_FALSE(recorder.contains("[FRAME-SEEK] Input frame number: 30"));
    }
}

}  // namespace
}  // namespace orvelo
