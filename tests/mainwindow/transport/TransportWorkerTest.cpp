// The operator's cue, play and next clip reach the engine through the player's background
// worker: the main thread hands them over and goes on turning, the engine's outcome is
// published afterwards, and the outcome of work that a newer cue superseded is dropped.

#include <QCoreApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AnswerUnlessDone.h"
#include "TestMedia.h"
#include "TransportWorld.h"
#include "log/Log.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::AnswerUnlessDone;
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
    // Waits for the reader, then lets its open through but keeps the stream open and empty:
    // the reader is known to be inside its open and now waits on its reads. The descriptor
    // is the test's to close, which lets the reader go.
    int holdReader() {
        int writer = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                return writer >= 0;
            },
            10'000));
        released_ = writer >= 0;
        return writer;
    }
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

TEST_F(TransportWorker, AnUnloadWhileAFileDoesNotAnswerReturnsAtOnceAndTheEngineEndsEmpty) {
    SilentFifo silent(engine::test::scratchFolder() + "/unload-silent-" + std::to_string(::getpid()) + ".mov");
    const std::string clip = transportClip();
    world.cueOnlyRow(clipRow(clip));
    world.setRows({clipRow(silent.path()), clipRow(clip)});
    recorder.clear();
    world.activation->handleDoubleClick(0);
    const int writer = silent.holdReader();
    ASSERT_GE(writer, 0);

    AnswerUnlessDone answer([writer] { ::close(writer); });
    world.player->unloadFile();
    const bool answeredBeforeReturn = answer.done();
    EXPECT_FALSE(answeredBeforeReturn);
    EXPECT_FALSE(world.player->isFileLoaded());
    EXPECT_TRUE(world.player->clipWorkPending());

    if (!answeredBeforeReturn) ::close(writer);
    ASSERT_TRUE(world.settle());
    // The engine itself holds nothing, and the late cue's outcome was dropped.
    EXPECT_FALSE(world.player->syncCurrentFileInfo(true));
    EXPECT_FALSE(world.player->isFileLoaded());
    EXPECT_TRUE(recorder.contains("[FIRST-FRAME] Dropping the result of a superseded cue"));

    // A cue after the unload is not undone by it.
    world.activation->handleDoubleClick(1);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(clip));
    EXPECT_TRUE(world.player->isFileLoaded());
}

TEST_F(TransportWorker, ThePreRollAfterALoadLeavesTheMainThreadWhileTheFollowTargetDoesNotAnswer) {
    SilentFifo silent(engine::test::scratchFolder() + "/preroll-silent-" + std::to_string(::getpid()) + ".mov");
    PlaylistItem current = clipRow(transportClip());
    current.autoplayNext = true;
    world.setRows({current, clipRow(silent.path())});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    world.preloader->waitForPreRolls();
    recorder.clear();

    AnswerUnlessDone answer([&silent] { silent.letGo(); });
    world.preloader->preloadNextVideoAfterLoad();
    EXPECT_FALSE(answer.done());
    EXPECT_TRUE(recorder.contains("[PRELOAD] Starting background preload for: " + test::fileNameOf(silent.path())));

    silent.letGo();
    world.preloader->waitForPreRolls();
    EXPECT_TRUE(recorder.contains("[PRELOAD] PlaylistView:550 - Preload result: FAILED for " +
                                  test::fileNameOf(silent.path())));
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

// A command the operator gives while a cue is still on its way: a start asked for earlier
// (the activation's automatic start, a first Space) must not override it when it comes due.
enum class Cue { activation, next };
// `pause` is the pause a frame step, a jump or K during a shuttle give.
enum class Command { previous, toggle, pause, secondToggle };

struct LaterCommandCase {
    const char* name;
    bool autoPlayOnLoad;
    Cue cue;
    std::vector<Command> commands;
};

void PrintTo(const LaterCommandCase& c, std::ostream* out) { *out << c.name; }

class LaterCommandWins : public TransportWorker, public testing::WithParamInterface<LaterCommandCase> {};

TEST_P(LaterCommandWins, OverAStartAskedForBeforeTheCueWasDone) {
    const LaterCommandCase& c = GetParam();
    const std::string folder = engine::test::scratchFolder() + "/worker-later";
    PlaylistItem first = clipRow(transportClipAt(folder, "first.mov"));
    PlaylistItem row = clipRow(transportClipAt(folder, "black.mov"));
    row.startInBlack = true;
    world.setRows({first, row});
    if (c.cue == Cue::next) {
        world.activation->handleDoubleClick(0);
        ASSERT_TRUE(world.settle());
    }
    world.settings.autoPlayOnLoad.set(c.autoPlayOnLoad);
    // The playhead still stands inside the clip cued before, as after playing it a while.
    world.state.setScrubFrame(20);

    if (c.cue == Cue::activation) {
        world.activation->handleDoubleClick(1);
    } else {
        world.navigator->goToNextClip();
    }
    for (const Command command : c.commands) {
        switch (command) {
        case Command::previous: world.navigator->handlePreviousButton(); break;
        case Command::toggle:
        case Command::secondToggle: world.playPause->togglePlayPause(); break;
        case Command::pause: world.playPause->pauseIfPlaying(); break;
        }
    }
    // Nothing has turned the loop yet: the cue is still on its way.
    ASSERT_TRUE(world.player->clipWorkPending());
    ASSERT_TRUE(world.settle());
    // Past the automatic start's delay, and anything that start would hand over.
    world.advance(milliseconds(300));
    ASSERT_TRUE(world.settle());

    EXPECT_EQ(world.playlist.currentIndex(), 1);
    EXPECT_FALSE(world.engineRolling());
    EXPECT_FALSE(world.player->isStartPending());
    EXPECT_TRUE(world.waitForEngineFrame(0));
    if (c.commands.front() == Command::previous) {
        EXPECT_TRUE(
            test::TransportWorld::waitForLine(recorder, "[CUE-BLACK] cued fresh black frame (160x90 fmt=0x76323130)"));
    }
    EXPECT_FALSE(recorder.contains("[PLAY] Calling player_play()..."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaterCommandWins,
    testing::Values(
        LaterCommandCase{
            "PreviousAfterAnAutoPlayActivationEndsPausedAtInInBlack", true, Cue::activation, {Command::previous}},
        LaterCommandCase{"PauseAfterAnAutoPlayActivation", true, Cue::activation, {Command::toggle}},
        LaterCommandCase{"PauseAfterAnAutoPlayNext", true, Cue::next, {Command::pause}},
        LaterCommandCase{
            "TwoTogglesDuringACueCancelEachOther", false, Cue::activation, {Command::toggle, Command::secondToggle}},
        LaterCommandCase{
            "TwoTogglesDuringANextCancelEachOther", false, Cue::next, {Command::toggle, Command::secondToggle}}),
    [](const testing::TestParamInfo<LaterCommandCase>& info) { return std::string(info.param.name); });

TEST_F(TransportWorker, AToggleAfterTheCanceledStartStartsAgain) {
    // The cancel leaves nothing behind that would turn the next Space into a pause.
    world.setRows({clipRow(transportClip())});
    world.activation->handleDoubleClick(0);
    world.playPause->togglePlayPause();
    world.playPause->togglePlayPause();
    ASSERT_TRUE(world.settle());
    world.advance(milliseconds(300));
    ASSERT_TRUE(world.settle());
    EXPECT_FALSE(world.engineRolling());

    world.playPause->togglePlayPause();
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engineRolling(); }, 10'000));
}

}  // namespace
}  // namespace orvelo
