// The operator's cue, play and next clip reach the engine through the player's background
// worker: the main thread hands them over and goes on turning, the engine's outcome is
// published afterwards, and the outcome of work that a newer cue superseded is dropped.

#include <QCoreApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestMedia.h"
#include "TransportWorld.h"
#include "log/Log.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;
using test::transportClipAt;

// A FIFO that no writer opens: a reader's open of it waits until the test lets it go, as a
// file on a share that stopped answering does.
class SilentFifo {
public:
    explicit SilentFifo(std::string path) : path_(std::move(path)) {
        ::unlink(path_.c_str());
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    }
    ~SilentFifo() {
        letGo();
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    // A writer comes and goes at once: the waiting reader meets the end of an empty stream.
    // A writer can open only while a reader waits, so it tries until the reader is there.
    void letGo() {
        if (released_) return;
        released_ = QTest::qWaitFor(
            [&] {
                const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer < 0) return false;
                ::close(writer);
                return true;
            },
            10'000);
    }

private:
    std::string path_;
    bool released_ = false;
};

class TransportWorker : public testing::Test {
protected:
    test::TransportWorld world;
    log::Recorder recorder;
};

TEST_F(TransportWorker, ACueOfAFileThatDoesNotAnswerLeavesTheLoopTurningAndANewerCueWins) {
    SilentFifo silent(engine::test::scratchFolder() + "/silent-" + std::to_string(::getpid()) + ".mov");
    const std::string clip = transportClip();
    world.setRows({clipRow(silent.path()), clipRow(clip)});

    world.activation->handleDoubleClick(0);
    // Back at once: the open still waits on the worker.
    EXPECT_FALSE(recorder.contains("[FIRST-FRAME] ERROR: Failed to load video file"));
    EXPECT_TRUE(world.player->clipWorkPending());
    bool turned = false;
    QMetaObject::invokeMethod(
        world.player.get(), [&turned] { turned = true; }, Qt::QueuedConnection);
    QTest::qWait(200);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(world.player->clipWorkPending());
    EXPECT_FALSE(world.player->isFileLoaded());

    // The operator cues another row; then the first open gives up at last.
    world.activation->handleDoubleClick(1);
    silent.letGo();
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(recorder.contains("[FIRST-FRAME] Dropping the result of a superseded cue"));
    EXPECT_FALSE(recorder.contains("[DOUBLE-CLICK] Failed to preload first frame"));
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    EXPECT_TRUE(world.player->isFileLoaded());
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(clip));
    EXPECT_EQ(world.player->fileInfo().filename.toStdString(), test::fileNameOf(clip));
    EXPECT_TRUE(world.waitForEngineFrame(0));
    EXPECT_FALSE(world.player->errorMessage());
}

TEST_F(TransportWorker, PlayAskedWhileTheCueIsOnItsWayStartsOnTheCuedFrame) {
    PlaylistItem row = clipRow(transportClip());
    row.inFrame = 10;
    world.setRows({row});
    world.activation->handleDoubleClick(0);
    // Space before the cue is published: the start follows the cue, from the frame it parked.
    world.playPause->togglePlayPause();
    EXPECT_TRUE(recorder.contains("[TRANSPORT] Start waits for the load or cue in flight"));
    EXPECT_FALSE(world.engineRolling());
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engineRolling() && world.engineFrame() > 10; }, 10'000));
    EXPECT_TRUE(test::TransportWorld::waitForLine(
        recorder, "[PLAYBACK] Continuing from the parked asset reader (currentFrameNumber=10)"));
    EXPECT_TRUE(recorder.contains("[TRANSPORT] Play result: true"));
}

TEST_F(TransportWorker, NextTwiceInARowEndsParkedOnTheLastRowWithItsOwnSettings) {
    const std::string folder = engine::test::scratchFolder() + "/worker-next";
    PlaylistItem first = clipRow(transportClipAt(folder, "first.mov"));
    PlaylistItem second = clipRow(transportClipAt(folder, "second.mov"));
    second.isLooping = true;
    second.inFrame = 5;
    PlaylistItem third = clipRow(transportClipAt(folder, "third.mov"));
    third.inFrame = 7;
    world.setRows({first, second, third});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());

    world.navigator->goToNextClip();
    world.navigator->goToNextClip();
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.playlist.currentIndex(), 2);
    EXPECT_EQ(world.player->getCurrentFilePath(), third.filePath());
    EXPECT_EQ(world.player->fileInfo().filename, QStringLiteral("third.mov"));
    EXPECT_TRUE(world.waitForEngineFrame(7));
    // The skipped row's loop setting never reaches the engine after the last row's.
    EXPECT_FALSE(world.player->isLooping());
    EXPECT_FALSE(world.engineRolling());
}

}  // namespace
}  // namespace orvelo
