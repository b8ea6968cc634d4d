// The members the keys reach, over a real engine on an ffmpeg clip: the frame step with what
// it tells a mirroring Backup, the one-second step size, loop and auto-mode toggles with
// their refusals, the jumps offered to the mirror, the selection moves at the list's ends
// and mute-all with the timecode channels protected.

#include <gtest/gtest.h>

#include <QTest>
#include <QUndoStack>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AnswerUnlessDone.h"
#include "KeyWorld.h"
#include "Patience.h"
#include "StallingFuseFile.h"
#include "TestMedia.h"
#include "mainwindow/transport/ChannelMuteAll.h"
#include "mainwindow/transport/SelectionMoves.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::KeyWorld;
using test::transportClip;
using Case = OSCCommand::Case;
using Firing = test::TransportWorld::Firing;

// Drops the numbers from the direct commands and keeps their order, so a test can check the whole
// sequence in one comparison and then look at a command's number by its index.
std::vector<Case> relayedKinds(const test::TransportWorld& world) {
    std::vector<Case> kinds;
    for (const OSCCommand& command : world.directCommands()) kinds.push_back(command.kind());
    return kinds;
}

// Makes the row current without the index observer loading it.
void makeCurrentUnloaded(test::TransportWorld& world, int index) {
    // This has to come before the index is set: the index change is what the observer reacts to,
    // so a mark set later would be too late to hold the load back.
    world.state.setCppHandledTransition(index);
    world.playlist.setCurrentIndex(index);
}

class FrameStep : public testing::Test {
protected:
    KeyWorld keys;
    // A reference into keys, so keys must stay declared above it: members are initialised in the
    // order they are declared.
    test::TransportWorld& world = keys.world;

    // Puts the engine and the playhead on the same frame. The playhead is written by hand after
    // the engine has settled, because steps count from the playhead. A failed ASSERT here leaves
    // this helper but not the test that called it.
    void standAt(std::int64_t frame) {
        ASSERT_TRUE(world.player->seekToFrame(frame));
        world.settle();
        world.state.setScrubFrame(double(frame));
        ASSERT_TRUE(world.waitForEngineFrame(frame));
    }
};

// The clip starts rolling from frame 20 while the playhead is set to 24, so landing on 25 shows
// that the step adds to the playhead and not to the frame playback started from.
TEST_F(FrameStep, WhilePlayingPausesOnTheNextFrameAndTellsTheBackupPauseThenWhere) {
    world.becomeMirroringPrimary(Firing::on);
    keys.loadClip();
    standAt(20);
    // Set beforehand so that the check further down can see the step clear it.
    world.state.setHasReachedEnd(true);
    world.state.setReviewMode(true);
    ASSERT_TRUE(world.player->play());
    world.settle();
    // The playhead the view shows while rolling; the step goes on from there.
    world.state.setScrubFrame(24.0);
    // Drops what loading, seeking and playing may have relayed, which leaves the step's own
    // commands to compare.
    world.relays.clear();

    keys.stepper->stepFrame(1);

    EXPECT_FALSE(world.engineRolling());
    EXPECT_TRUE(world.waitForEngineFrame(25));
    // The playhead follows the step's landing, which a busy machine may hand over a turn late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.state.scrubFrame() == 25.0; }, test::kPatienceMs))
        << world.state.scrubFrame();
    EXPECT_FALSE(world.state.hasReachedEnd());
    // An ASSERT, because the next line reads the second entry and must not run on a shorter list.
    ASSERT_EQ(relayedKinds(world), (std::vector<Case>{Case::pause, Case::gotoSeconds}));
    // Frame 25 at 25 frames per second is 1.0 second.
    EXPECT_DOUBLE_EQ(world.directCommands()[1].number(), 1.0);
}

// The clip stands still here, so the expected relay is the position alone, without a pause before
// it. The reached-end mark stays set, unlike after a step that moves. The relayed number is the
// frame over the rate: 0 / 25 = 0.0 and 49 / 25 = 1.96 seconds.
TEST_F(FrameStep, AStepThatCannotMoveStillPausesAndRelaysThePosition) {
    struct Edge {
        const char* name;
        std::int64_t at;
        std::int64_t by;
    };
    world.becomeMirroringPrimary(Firing::on);
    for (const Edge& edge : {Edge{"left at the first frame", 0, -1}, Edge{"right at the last frame", 49, 1}}) {
        SCOPED_TRACE(edge.name);
        keys.loadClip();
        standAt(edge.at);
        world.state.setHasReachedEnd(true);
        world.relays.clear();
        keys.stepper->stepFrame(edge.by);
        EXPECT_EQ(world.engineFrame(), edge.at);
        EXPECT_EQ(world.state.scrubFrame(), double(edge.at));
        EXPECT_TRUE(world.state.hasReachedEnd());
        ASSERT_EQ(relayedKinds(world), std::vector<Case>{Case::gotoSeconds});
        EXPECT_DOUBLE_EQ(world.directCommands()[0].number(), double(edge.at) / 25.0);
    }
}

// At 25 frames per second one second is 25 frames, so the step goes from 10 to 35. The shuttle
// speed must be back at 0 and the reverse watch gone, or the reverse run would go on pulling the
// playhead away from the landing.
TEST_F(FrameStep, StopsARunningShuttleAndLandsExactlyOneSecondOn) {
    keys.loadClip();
    standAt(10);
    world.shuttle->applyShuttleSpeed(-4);
    world.settle();
    world.player->stopReverse();  // the reverse watch would move the playhead meanwhile
    // Puts the playhead back on 10, since the reverse run may have moved it and the step counts
    // from it.
    world.state.setScrubFrame(10.0);
    keys.stepper->stepFrame(keys.stepper->secondInFrames());
    EXPECT_EQ(world.state.jklSpeed(), 0);
    EXPECT_FALSE(world.shuttle->hasReverseWatch());
    EXPECT_TRUE(world.waitForEngineFrame(35));
}

// The rows are set but none is made current. The world is a firing, mirroring Primary, so a relay
// would show up if the step sent one.
TEST_F(FrameStep, WithoutACurrentRowNothingMovesAndNothingIsRelayed) {
    world.becomeMirroringPrimary(Firing::on);
    world.setRows({clipRow(transportClip())});
    keys.stepper->stepFrame(1);
    EXPECT_EQ(world.state.scrubFrame(), 0.0);
    EXPECT_TRUE(world.relays.empty());
}

// Steps taken while the engine's read hangs must not block the main thread, and must still add up.
// The playhead moves with each call, so the next step counts from where the last one was meant to
// land, not from the engine's frame.
TEST_F(FrameStep, OnAFileThatStopsAnsweringTheLoopTurnsAndTheLastStepWins) {
    // Every frame a key frame: a step reads its own frame from the file.
    engine::test::StallingFuseFile mounted(engine::test::testMediaPath(engine::test::media::proRes4444Opaque()),
                                           "step-stall-" + std::to_string(::getpid()) + ".mov");
    // The test needs a mounted file system it can hold up, so a machine that cannot provide one
    // skips it instead of failing.
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    keys.loadRows({clipRow(mounted.path())});
    standAt(10);

    mounted.stall();
    // Releases the file if the first step blocks the main thread, so that the test fails at the
    // check below rather than hanging.
    test::AnswerUnlessDone answer([&mounted] { mounted.release(); });
    keys.stepper->stepFrame(1);
    // Back at once, while the engine's read waits in the file system.
    ASSERT_FALSE(answer.done()) << "the step waited for the file on the main thread";
    // Waits until the first step's read is held in the file system, so the four steps after it are
    // asked for while that read is still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > 0; }, 10'000)) << "the step never read the file";
    keys.stepper->stepFrame(1);
    keys.stepper->stepFrame(1);
    keys.stepper->stepFrame(-1);
    keys.stepper->stepFrame(1);
    // 10 + 1 + 1 + 1 - 1 + 1 = 13, reached by the playhead while the file still gives no answer.
    EXPECT_EQ(world.state.scrubFrame(), 13.0);
    bool turned = false;
    // A queued call runs when the event loop gets to it, so the flag turns true only if the main
    // thread is free during the wait that follows.
    QMetaObject::invokeMethod(
        world.player.get(), [&turned] { turned = true; }, Qt::QueuedConnection);
    QTest::qWait(100);
    EXPECT_TRUE(turned);
    // The file is still held, so the work and the internal seek must both still be open; otherwise
    // the steps above did not overlap the stall.
    EXPECT_TRUE(world.player->clipWorkPending());
    EXPECT_TRUE(world.player->isInternalSeeking());

    mounted.release();
    ASSERT_TRUE(world.settle());
    // The engine, the player's published state and the playhead must agree on the last step's
    // frame, with none left on a frame from an earlier step.
    EXPECT_EQ(world.engineFrame(), 13);
    EXPECT_EQ(world.player->playbackState().currentFrame, 13);
    EXPECT_EQ(world.state.scrubFrame(), 13.0);
    // The engine lets go of the file before its file system goes.
    world.player->unloadFile();
    ASSERT_TRUE(world.settle());
}

// Runs of steps asked for one after another without waiting, from where the last run landed.
TEST_F(FrameStep, RunsOfStepsLandInOrderOnTheirFrames) {
    struct Run {
        const char* name;
        std::vector<std::int64_t> steps;
        std::int64_t lands;
    };
    // The landings are absolute and build on each other, so the order of the rows matters. From
    // 10: 13, then 13 - 1 + 1 - 1 - 1 = 11, then 11 + 25 - 1 = 35, then 10 and 0 because the
    // second step back stops at the start, then 30 and 49 because the second step on stops at the
    // end.
    const Run runs[] = {
        {"three forward", {1, 1, 1}, 13},
        {"back and forth", {-1, 1, -1, -1}, 11},
        {"a second on, then a frame back", {25, -1}, 35},
        {"back past the first frame", {-25, -25}, 0},
        {"on past the last frame", {30, 30}, 49},
    };
    keys.loadClip();
    standAt(10);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        for (const std::int64_t by : run.steps) keys.stepper->stepFrame(by);
        // Checked before settling: the playhead already shows the final frame, limits included,
        // without waiting for the engine.
        EXPECT_EQ(world.state.scrubFrame(), double(run.lands));
        ASSERT_TRUE(world.settle());
        EXPECT_FALSE(world.player->isInternalSeeking());
        EXPECT_EQ(world.engineFrame(), run.lands);
        EXPECT_EQ(world.player->playbackState().currentFrame, run.lands);
        EXPECT_EQ(world.state.scrubFrame(), double(run.lands));
    }
}

// The load's own seek back to the start comes a moment after it: steps taken before that
// moment are the operator's and stay.
TEST_F(FrameStep, AStepRightAfterTheCueIsNotUndoneByTheLoadsSeekToItsStart) {
    keys.loadClip();
    // Cued again with a clip loaded, as a second double-click does: this load seeks back.
    world.loader->loadCurrentItem(false);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForEngineFrame(0));
    keys.stepper->stepFrame(1);
    keys.stepper->stepFrame(1);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForEngineFrame(2));
    // Gives the load's delayed seek time to come due; without this wait the check would pass
    // before that seek could do harm.
    world.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.engineFrame(), 2);
    EXPECT_EQ(world.state.scrubFrame(), 2.0);
}

// The row says the clip is longer than the file the engine holds (the file was replaced by a
// shorter one): a step past the engine's last frame stops where the engine does, and the
// playhead follows it there.
TEST_F(FrameStep, StepsPastTheEnginesLastFrameFollowItsLanding) {
    keys.loadClip();
    PlaylistItem longer = *world.playlist.currentItem();
    // The row now ends at frame 59 while the engine still ends at 49, so limiting a step by the
    // row's count alone is not enough.
    longer.fileInfo.totalFrames = 60;
    world.playlist.updateItem(longer);
    struct Step {
        std::int64_t from, by;
    };
    // 47 + 3 = 50 and 49 + 5 = 54 both lie inside the row's 60 frames but past the engine's last.
    // The second starts on frame 49, so the engine has nowhere to go and the playhead must still
    // come back from 54.
    for (const Step step : {Step{47, 3}, Step{49, 5}}) {
        SCOPED_TRACE(step.from);
        standAt(step.from);
        keys.stepper->stepFrame(step.by);
        ASSERT_TRUE(world.settle());
        EXPECT_EQ(world.engineFrame(), 49);
        EXPECT_EQ(world.state.scrubFrame(), 49.0);
    }
}

TEST_F(FrameStep, TakesTheMirrorsPendingSeekGate) {
    keys.loadClip();
    // A nonzero value, so that the step taking the gate shows as a change to 0.
    world.mirror.setPendingSeekGateNs(123);
    keys.stepper->stepFrame(1);
    EXPECT_EQ(world.mirror.pendingSeekGateNs(), 0);
}

struct SecondCase {
    // Also becomes the end of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so it must have no spaces.
    const char* name;
    std::optional<double> rate;  // none: no current row
    std::int64_t frames;
};

class SecondInFrames : public testing::TestWithParam<SecondCase> {};

TEST_P(SecondInFrames, IsTheRoundedRateOfTheCurrentClip) {
    const SecondCase& c = GetParam();
    test::TransportWorld world;
    FrameStepper stepper(world.context(), *world.shuttle, *world.playPause);
    PlaylistItem row = clipRow(transportClip());
    if (c.rate) row.fileInfo.frameRate = *c.rate;
    world.setRows({row});
    // Without a rate the row is in the list but not current, which is what leads to the fallback
    // of 30.
    if (c.rate) makeCurrentUnloaded(world, 0);
    EXPECT_EQ(stepper.secondInFrames(), c.frames);
}

// Halves round up, so 24.5 gives 25. A rate of 0.4 rounds to 0 and is raised to 1, since a step of
// no frames would go nowhere. Rates that are not finite or are absurdly large give the same 30 as
// having no clip.
INSTANTIATE_TEST_SUITE_P(Rates, SecondInFrames,
                         testing::Values(SecondCase{"NoClip", std::nullopt, 30}, SecondCase{"Ntsc", 29.97, 30},
                                         SecondCase{"Film", 23.976, 24}, SecondCase{"Pal", 25.0, 25},
                                         SecondCase{"BelowOneFrame", 0.4, 1}, SecondCase{"HalfRoundsUp", 24.5, 25},
                                         SecondCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 30},
                                         SecondCase{"Infinite", std::numeric_limits<double>::infinity(), 30},
                                         SecondCase{"Absurd", 1e300, 30}),
                         [](const testing::TestParamInfo<SecondCase>& info) { return std::string(info.param.name); });

TEST(FrameStepRate, ABadProbedRateIsRefusedWithALogLineAndNeverRelayed) {
    KeyWorld keys;
    keys.world.becomeMirroringPrimary(Firing::on);
    keys.loadClip();
    PlaylistItem row = *keys.world.playlist.currentItem();
    row.fileInfo.frameRate = std::numeric_limits<double>::quiet_NaN();
    keys.world.playlist.updateItem(row);
    // Created after the bad rate is in the row, just before the step, so the lines it collects
    // come from the step.
    log::Recorder recorder;
    keys.stepper->stepFrame(15);
    ASSERT_FALSE(keys.world.directCommands().empty());
    // 15 frames at the fallback rate of 30 make 0.5 seconds. At the clip's own 25 it would be 0.6,
    // and a rate that is not a number would give no usable position.
    EXPECT_DOUBLE_EQ(keys.world.directCommands().back().number(), 0.5);
    EXPECT_FALSE(recorder.linesTagged("[TRANSPORT]").empty());
}

class Toggles : public testing::Test {
protected:
    test::TransportWorld world;
    QUndoStack undo;

    void currentRow(PlaylistItem row) {
        world.playlist.setUndoStack(&undo);
        world.setRows({row});
        makeCurrentUnloaded(world, 0);
        // Cleared last, after the rows and the index are set, so that a mark seen later comes from
        // the toggle under test.
        world.project->setHasUnsavedChanges(false);
    }
    const PlaylistItem& row() const { return world.playlist.items()[0]; }
};

// Looping and the auto modes exclude each other. Turning the loop off does not bring the auto
// modes back, and each press leaves one undo entry.
TEST_F(Toggles, LoopOnAnAutoFirstRowTurnsBothAutoModesOffAndLoopOffLeavesThemOff) {
    PlaylistItem autoFirst = clipRow(transportClip());
    autoFirst.autoplayFirst = true;
    autoFirst.autoplayNext = true;
    currentRow(autoFirst);
    world.autoMode->toggleLoop();
    EXPECT_TRUE(row().isLooping);
    EXPECT_FALSE(row().autoplayNext);
    EXPECT_FALSE(row().autoplayFirst);
    EXPECT_EQ(undo.text(0), QStringLiteral("Toggle Loop"));
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    world.autoMode->toggleLoop();
    EXPECT_FALSE(row().isLooping);
    EXPECT_FALSE(row().autoplayNext);
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(Toggles, FourAutoPressesCycleBackToAutoFollow) {
    currentRow(clipRow(transportClip()));
    // Pairs of auto-next and auto-first after each press. The cycle runs from neither to next, to
    // first, to neither and round again, and the two are not on together at any point.
    const std::pair<bool, bool> expected[] = {{true, false}, {false, true}, {false, false}, {true, false}};
    for (const auto& [next, first] : expected) {
        world.autoMode->toggleAutoNext();
        EXPECT_EQ(row().autoplayNext, next);
        EXPECT_EQ(row().autoplayFirst, first);
    }
    EXPECT_EQ(undo.text(0), QStringLiteral("Toggle Auto-Follow"));
    // Index 2 is the third press, the one that turns auto-first off, and the entry is named after
    // that mode.
    EXPECT_EQ(undo.text(2), QStringLiteral("Toggle Auto-First"));
}

TEST_F(Toggles, AnAttachedAudioRowAndNoRowRefuseBoth) {
    VideoFileInfo audioInfo;
    audioInfo.totalFrames = 50;
    PlaylistItem audio(QUrl::fromLocalFile(QStringLiteral("/tmp/under-the-still.wav")), audioInfo);
    audio.audioLinkedToPrev = true;
    currentRow(audio);
    world.autoMode->toggleLoop();
    world.autoMode->toggleAutoNext();
    // The first two presses met the attached audio row; from here there is no current row. The row
    // is still in the list, so the checks below cover both refusals.
    world.playlist.setCurrentIndex(-1);
    world.autoMode->toggleLoop();
    world.autoMode->toggleAutoNext();
    EXPECT_FALSE(row().isLooping);
    EXPECT_FALSE(row().autoplayNext);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(world.project->hasUnsavedChanges());
}

// While the mirror holds the jumps, this machine's playhead stays on 20 and nothing is delivered.
// Passing the common deadline delivers the same two commands in the order they were asked for.
TEST(StartAndEndJumps, OnAFiringPrimaryTheMirrorTakesThemAndCarriesThemOutAtTheDeadline) {
    KeyWorld keys;
    keys.loadClip();
    keys.world.becomeMirroringPrimary(Firing::on);
    keys.world.state.setScrubFrame(20.0);
    keys.jumps->jumpToStart();
    keys.jumps->jumpToEnd();
    const std::vector<OSCCommand> taken{OSCCommand::plain(Case::jumpToStart), OSCCommand::plain(Case::jumpToEnd)};
    EXPECT_EQ(keys.world.relayedCommands(), taken);
    EXPECT_EQ(keys.world.state.scrubFrame(), 20.0);
    EXPECT_FALSE(keys.world.state.hasReachedEnd());
    EXPECT_TRUE(keys.world.delivered.empty());
    keys.world.passCommonDeadline();
    EXPECT_EQ(keys.world.delivered, taken);
}

TEST(StartAndEndJumps, WithoutOutTheEndIsTheLastFrameAndAnInPastTheFileStartsAtTheLastFrame) {
    KeyWorld keys;
    PlaylistItem row = clipRow(transportClip());
    // Far past the 50 frames of the clip, so the start is limited to the last frame, 49.
    row.inFrame = 400;
    keys.loadRows({row});
    keys.jumps->jumpToStart();
    EXPECT_EQ(keys.world.state.scrubFrame(), 49.0);
    EXPECT_TRUE(keys.world.waitForEngineFrame(49));
    // Moves the playhead off 49, so the jump to the end cannot pass on the value left by the jump
    // to the start.
    keys.world.state.setScrubFrame(0);
    row.inFrame.reset();
    keys.world.playlist.updateItem(row);
    keys.jumps->jumpToEnd();
    EXPECT_EQ(keys.world.state.scrubFrame(), 49.0);
    EXPECT_TRUE(keys.world.state.hasReachedEnd());
}

// The engine keeps its clip although no row is current. The jump to the end therefore leaves the
// reached-end mark unset, while the jump to the start still takes the engine from frame 30 to 0.
TEST(StartAndEndJumps, WithoutARowTheStartStillSeeksAndTheEndOnlyPauses) {
    KeyWorld keys;
    keys.loadClip();
    ASSERT_TRUE(keys.world.player->seekToFrame(30));
    keys.world.settle();
    makeCurrentUnloaded(keys.world, -1);
    keys.jumps->jumpToEnd();
    EXPECT_FALSE(keys.world.state.hasReachedEnd());
    keys.jumps->jumpToStart();
    EXPECT_EQ(keys.world.state.scrubFrame(), 0.0);
    EXPECT_TRUE(keys.world.waitForEngineFrame(0));
}

TEST(SelectionMoves, StayInsideTheListAndDoNothingOnAnEmptyOne) {
    struct Move {
        const char* name;
        int rows;
        int anchor;
        void (*move)(PlaylistManager&);
        int expected;
    };
    // With nothing selected, both directions pick row 0. From anchor 7 in three rows, one up would
    // be 6, which is limited to the last row, 2. An empty list keeps -1, as there is no row to
    // select.
    const Move moves[] = {
        {"up from nothing selected", 3, -1, selectPreviousInPlaylist, 0},
        {"down from nothing selected", 3, -1, selectNextInPlaylist, 0},
        {"up at the top", 3, 0, selectPreviousInPlaylist, 0},
        {"down at the bottom", 3, 2, selectNextInPlaylist, 2},
        {"up from an anchor past the end", 3, 7, selectPreviousInPlaylist, 2},
        {"down on an empty list", 0, -1, selectNextInPlaylist, -1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PlaylistManager playlist;
        QList<PlaylistItem> rows;
        for (int i = 0; i < m.rows; ++i) rows << clipRow(transportClip());
        playlist.setItems(rows);
        playlist.setSelectedIndex(m.anchor);
        m.move(playlist);
        EXPECT_EQ(playlist.selectedIndex(), m.expected);
    }
}

// The channel settings count from 1 and the mute array from 0, so channels 12 and 3 are entries 11
// and 2. With both protected, 14 of the 16 can be muted. Passing no value toggles, while true or
// false sets the state outright.
TEST(MuteAll, TogglesEveryChannelButTheTimecodeOnes) {
    test::TransportWorld world;
    world.settings.outputLTC.set(true);
    world.settings.ltcChannel.set(12);
    world.settings.xlrLtcEnabled.set(true);
    world.settings.xlrLtcChannel.set(3);
    const auto mutedCount = [&] {
        const VideoPlayer::ChannelMutes& muted = world.player->audioChannelMuted();
        return std::count(muted.begin(), muted.end(), true);
    };
    VideoPlayer& player = *world.player;
    setAllChannelsMuted(player, world.settings, std::nullopt);
    EXPECT_EQ(mutedCount(), 14);
    EXPECT_FALSE(player.audioChannelMuted()[11]);
    EXPECT_FALSE(player.audioChannelMuted()[2]);
    setAllChannelsMuted(player, world.settings, std::nullopt);
    EXPECT_EQ(mutedCount(), 0);
    setAllChannelsMuted(player, world.settings, std::nullopt);
    player.setAudioChannelMuted(5, false);  // one channel unmuted by hand
    // With one channel open the state is mixed, and a toggle then mutes the rest instead of
    // unmuting the 13 that are still muted.
    setAllChannelsMuted(player, world.settings, std::nullopt);
    EXPECT_EQ(mutedCount(), 14);
    setAllChannelsMuted(player, world.settings, false);
    EXPECT_EQ(mutedCount(), 0);
    // Frees channel 12, so 15 are muted and only the XLR timecode channel stays open.
    world.settings.outputLTC.set(false);
    setAllChannelsMuted(player, world.settings, true);
    EXPECT_EQ(mutedCount(), 15);
    EXPECT_FALSE(player.audioChannelMuted()[2]);
}

TEST(MuteAll, ZeroesTheMutedMetersAtOnce) {
    test::TransportWorld world;
    AudioMeterState::Levels levels{};
    levels.fill(0.5f);
    world.audioMeters.setLevels(levels);
    // The levels are read straight after this call with no event loop turn between, so the zeroing
    // cannot be left to a later meter update. With the timecode settings untouched, all 16
    // channels are expected at zero.
    setAllChannelsMuted(*world.player, world.settings, true);
    for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(world.audioMeters.levels()[channel], 0.0f) << channel;
}

}  // namespace
}  // namespace orvelo
