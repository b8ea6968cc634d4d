// The play/pause toggle over a real engine: where playback starts for each playhead and
// section, pausing, the re-cue when the engine holds another file, the shuttle it ends and
// the mirror that may take the command.

#include <gtest/gtest.h>

#include <QTest>

#include "TestMedia.h"
#include "TransportLevels.h"
#include "TransportWorld.h"
#include "log/Log.h"
#include "mainwindow/transport/ClipRange.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using Firing = test::TransportWorld::Firing;
using Case = OSCCommand::Case;
using test::transportClip;
using test::transportClipAt;

class TransportPlayPause : public testing::Test {
protected:
    test::TransportWorld world;

    void cue(PlaylistItem row) { world.cueOnlyRow(row); }
};

// One row of the start table. An empty in or out leaves that side of the section open. startFrame
// is checked against the engine and scrubAfter against the playhead in the shared state, because
// the two are kept apart and must agree after a start.
struct StartCase {
    const char* name;
    std::optional<std::int64_t> in;
    std::optional<std::int64_t> out;
    double playhead;
    bool atEnd;
    std::int64_t startFrame;  // where the engine stands when play starts
    double scrubAfter;
};

// Googletest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of StartCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class PlayPauseStart : public TransportPlayPause, public testing::WithParamInterface<StartCase> {};

TEST_P(PlayPauseStart, StartsFromThePlayheadInsideTheSectionElseFromIn) {
    const StartCase& c = GetParam();
    PlaylistItem row = clipRow(transportClip());
    row.inFrame = c.in;
    row.outFrame = c.out;
    cue(row);
    // The engine is parked and settled first; the playhead and the end flag are written
    // afterwards, so that the toggle reads the case's values and not something published by the
    // seek.
    world.player->seekToFrame(std::int64_t(c.playhead));
    world.settle();
    world.state.setScrubFrame(c.playhead);
    world.state.setHasReachedEnd(c.atEnd);

    world.playPause->togglePlayPause();
    world.settle();
    if (c.startFrame < 49) {
        EXPECT_TRUE(world.engineRolling());  // the last frame may end at once
    }
    EXPECT_FALSE(world.state.hasReachedEnd());
    EXPECT_EQ(world.state.scrubFrame(), c.scrubAfter);
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_FALSE(world.engineRolling());
    // The engine may run on before the pause takes hold, so the frame is held to a window: a start
    // at 20 accepts 20 to 29. For a start at 49 the upper bound is min(59, 50) = 50, which leaves
    // 49 alone.
    EXPECT_GE(world.engineFrame(), c.startFrame);
    EXPECT_LT(world.engineFrame(), std::min<std::int64_t>(c.startFrame + 10, 50));
}

// OUT is exclusive: in the section 5 to 30 a playhead on 30 is already outside, so play starts
// from 5. The end flag outranks a playhead inside the section, so 20 within 5 to 40 also goes back
// to 5. The names become test names and must be unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PlayPauseStart,
                         testing::Values(StartCase{"InsideTheSectionResumesAtThePlayhead", 5, 40, 20, false, 20, 20},
                                         StartCase{"AtTheEndStartsFromIn", 5, 40, 20, true, 5, 5},
                                         StartCase{"BeforeInStartsFromIn", 10, std::nullopt, 3, false, 10, 10},
                                         StartCase{"OnOutStartsFromIn", 5, 30, 30, false, 5, 5},
                                         StartCase{"InBeyondTheFileStartsFromTheLastFrame", 250, std::nullopt, 0, false,
                                                   49, 49}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportPlayPause, ATogglePausesARollingPlayerAndClearsTheResetFlag) {
    // The mirror is switched on before the row is cued, because the expected relays begin with the
    // loadIndex that cueing causes.
    world.becomeMirroringPrimary(Firing::off);
    cue(clipRow(transportClip()));
    world.playPause->togglePlayPause();
    world.settle();
    ASSERT_TRUE(world.engineRolling());
    world.state.setIsResettingPlayback(true);
    log::Recorder recorder;
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(recorder.contains("[TRANSPORT] Currently playing - pausing..."));
    EXPECT_TRUE(recorder.contains("[TRANSPORT] Clearing reset playback flag"));
    EXPECT_FALSE(world.engineRolling());
    EXPECT_FALSE(world.state.isResettingPlayback());
    // Each relayed best-effort: the activation's loadIndex, play, pause.
    EXPECT_EQ(world.relayedCommands(),
              (std::vector<OSCCommand>{OSCCommand::withInteger(Case::loadIndex, 1), OSCCommand::plain(Case::play),
                                       OSCCommand::plain(Case::pause)}));
}

TEST_F(TransportPlayPause, WithoutACurrentRowNothingStarts) {
    log::Recorder recorder;
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(recorder.contains("[TRANSPORT] No current item to play"));
    EXPECT_TRUE(recorder.contains("[TRANSPORT] === togglePlayPause complete ==="));
}

// Loads the first row, then makes the second current without loading it, so that the toggle finds
// a mismatch. It loads the current row with its loop and mute settings and leaves the engine
// standing; the start comes only once time has been advanced. Mute is judged by the sound played,
// so the clip has to roll before the level is read.
TEST_F(TransportPlayPause, WhenTheEngineHoldsAnotherFileTheRowIsRecuedWithItsSettingsAndStartsLater) {
    const std::string folder = engine::test::scratchFolder();
    const std::string other = transportClipAt(folder + "/recue", "other.mov");
    PlaylistItem muted = clipRow(transportClipAt(folder + "/recue", "muted.mov"));
    muted.clipMuted = true;
    muted.isLooping = true;
    world.setRows({clipRow(other), muted});
    world.activation->handleDoubleClick(0);
    world.settle();
    world.state.setCppHandledTransition(1);  // the row becomes current without a load
    world.playlist.setCurrentIndex(1);

    log::Recorder recorder;
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(recorder.contains("[PLAY] Loaded clip doesn't match selected clip, reloading..."));
    EXPECT_TRUE(recorder.contains("[PLAY] Expected: muted.mov, Loaded: " + other));
    EXPECT_EQ(world.player->getCurrentFilePath(), muted.filePath());
    EXPECT_TRUE(world.player->isLooping());
    EXPECT_FALSE(world.engineRolling());
    world.advance(milliseconds(110));
    EXPECT_TRUE(world.engineRolling());
    world.player->pause();
    world.settle();
    EXPECT_LT(test::playedPeakLevel(*world.player), test::kMutedCeiling);
}

TEST_F(TransportPlayPause, KDuringAFastForwardEndsItAtNormalRateRelaysThePositionAndPauses) {
    cue(clipRow(transportClip()));
    world.becomeMirroringPrimary(Firing::off);
    world.shuttle->applyShuttleSpeed(8);
    world.settle();
    ASSERT_TRUE(world.engineRolling());
    world.relays.clear();
    log::Recorder recorder;
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(recorder.contains("[TRANSPORT] Cancelling active JKL shuttle (speed=8)"));
    EXPECT_EQ(world.state.jklSpeed(), 0);
    // Ending the shuttle has to put the player's own rate back to 1 as well as the shared speed to
    // 0; a rate left at 8 could carry over into the next play.
    EXPECT_EQ(world.player->shuttleRateShadow(), 1);
    EXPECT_FALSE(world.engineRolling());
    ASSERT_EQ(world.directCommands().size(), 1u);
    EXPECT_EQ(world.directCommands()[0].kind(), Case::gotoSeconds);
}

// With firing off the toggle drives the engine itself and relays alongside. With firing on it
// relays a play and leaves the local start to the delivered command, so the engine still stands
// once the call has settled.
TEST_F(TransportPlayPause, OnAFiringPrimaryTheToggleOnlyRelaysAndTheMirrorCarriesThePlayOut) {
    cue(clipRow(transportClip()));
    world.becomeMirroringPrimary(Firing::on);
    world.state.setIsResettingPlayback(true);
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_FALSE(world.engineRolling());
    EXPECT_TRUE(world.state.isResettingPlayback());
    ASSERT_EQ(world.relays.size(), 1u);
    EXPECT_EQ(world.relays[0].cmd.kind(), Case::play);
    // A Backup of an older build gets the play on a deadline far enough ahead for it to cue.
    EXPECT_EQ(world.relays[0].leadMs, 800.0);
    // The local play goes at once through the dispatcher, to wait at its start gate.
    EXPECT_EQ(world.delivered, std::vector<OSCCommand>{OSCCommand::plain(Case::play)});
}

TEST_F(TransportPlayPause, APairedPrimaryEndsAShuttleBeforeRelayingPlay) {
    cue(clipRow(transportClip()));
    world.becomeMirroringPrimary(Firing::on);
    // Only the state says that a shuttle is on; none was applied to the player. Ending it must
    // therefore depend on the speed and not on a rolling engine.
    world.state.setJklSpeed(-4);  // a shuttle speed is set while the player stands
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(world.state.shuttleEndedForPlayRelay());
    EXPECT_EQ(world.state.jklSpeed(), 0);
    ASSERT_EQ(world.directCommands().size(), 1u);
    EXPECT_EQ(world.directCommands()[0].kind(), Case::gotoSeconds);
    ASSERT_FALSE(world.relays.empty());
    EXPECT_EQ(world.relays.back().cmd.kind(), Case::play) << "the play follows the position";
}

TEST_F(TransportPlayPause, ThePlayheadMovesWithPlaybackUnlessASeekBarDragHoldsIt) {
    cue(clipRow(transportClip()));
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.state.scrubFrame() >= 5; }, 3000));
    // The drag flag is raised before the playhead is placed; in the other order a frame published
    // in between could overwrite the 2.
    world.state.setIsScrubbing(true);
    world.state.setScrubFrame(2);
    // Several published frames later, the drag still holds the playhead.
    const std::int64_t held = world.player->playbackState().currentFrame;
    // This stops the test on failure, since an unmoved playhead would prove nothing if no further
    // frames had been published.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player->playbackState().currentFrame >= held + 3; }, 3000));
    EXPECT_EQ(world.state.scrubFrame(), 2);
}

// Unloading empties the player but leaves the row current, so the toggle has to load the file
// again, and the start follows after the same delay as for a wrong file.
TEST_F(TransportPlayPause, AfterAnUnloadTheRowIsRecuedAndStarts) {
    PlaylistItem row = clipRow(transportClip());
    cue(row);
    world.player->unloadFile();
    EXPECT_FALSE(world.playPause->playerHasLoaded(row));
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_TRUE(world.player->isFileLoaded());
    world.advance(milliseconds(110));
    EXPECT_TRUE(world.engineRolling());
}

// Both clips are called clip.mov and differ only in their folder, so comparing file names alone
// would wrongly accept the second one.
TEST_F(TransportPlayPause, PlayerHasLoadedComparesWholePaths) {
    const std::string folder = engine::test::scratchFolder();
    PlaylistItem first = clipRow(transportClipAt(folder + "/one", "clip.mov"));
    PlaylistItem second = clipRow(transportClipAt(folder + "/two", "clip.mov"));
    cue(first);
    EXPECT_TRUE(world.playPause->playerHasLoaded(first));
    EXPECT_FALSE(world.playPause->playerHasLoaded(second));
}

}  // namespace
}  // namespace orvelo
