// Previous and next clip over a real engine: the parked row and its settings, the readouts'
// reset flag, the restart at IN, the failure and fallback paths and the mirror.

#include <gtest/gtest.h>

#include <QTest>

#include "Patience.h"
#include "TestMedia.h"
#include "TransportLevels.h"
#include "TransportWorld.h"
#include "log/Log.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;
using test::transportClipAt;
using Firing = test::TransportWorld::Firing;

// Each test puts rows into a TransportWorld, makes one current with a double click, calls the
// navigator and settles before it looks at the result. The outcome is read from several places at
// once: the playlist's index, the engine's frame, the state's flags, the relayed commands and the
// log. Settling lets outstanding work finish, while advance() moves time on for the delayed steps,
// so tests that care about a delay call both. Where a test reads the log, the recorder starts just
// before the step under test or is cleared there, unless the cue itself is of interest.
class TransportNavigation : public testing::Test {
protected:
    test::TransportWorld world;

    // Clips go into a folder of their own, and distinct names give distinct paths, so a check on
    // the player's current path can tell one row from another.
    std::string clipNamed(const std::string& name) {
        return transportClipAt(engine::test::scratchFolder() + "/navigation", name);
    }
};

// The folder at index 1 is not a clip, so Next must step from index 0 to index 2. With firing off,
// the primary makes the move itself and still relays clipNext.
TEST_F(TransportNavigation, NextParksTheNextClipWithItsSettingsAndEndsTheResetHalfASecondLater) {
    PlaylistItem next = clipRow(clipNamed("next.mov"));
    next.clipMuted = true;
    next.isLooping = true;
    next.inFrame = 7;
    world.becomeMirroringPrimary(Firing::off);
    world.setRows({clipRow(clipNamed("first.mov")), PlaylistItem::folderNamed("Act 2"), next});
    world.activation->handleDoubleClick(0);
    world.settle();
    world.playPause->togglePlayPause();
    world.settle();
    ASSERT_TRUE(world.engineRolling());

    // Recording starts after the first row's cue, so nothing that cue logged can spoil the check
    // that Next made no standard load.
    log::Recorder recorder;
    world.navigator->goToNextClip();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 2);
    EXPECT_EQ(world.player->getCurrentFilePath(), next.filePath());
    EXPECT_TRUE(world.waitForEngineFrame(7));
    EXPECT_FALSE(world.engineRolling());
    EXPECT_TRUE(world.player->isLooping());
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS"));
    EXPECT_TRUE(world.state.isResettingPlayback());
    ASSERT_FALSE(world.relays.empty());
    EXPECT_EQ(world.relays.back().cmd.kind(), OSCCommand::Case::clipNext);
    // The two steps bracket the delay: at 490 ms the flag must still stand, and at 510 ms it must
    // be gone.
    world.advance(milliseconds(490));
    EXPECT_TRUE(world.state.isResettingPlayback());
    world.advance(milliseconds(20));
    EXPECT_FALSE(world.state.isResettingPlayback());
    EXPECT_TRUE(recorder.contains("[NEXT-CLIP] === END goToNextClip ==="));
    EXPECT_LT(test::playedPeakLevel(*world.player), test::kMutedCeiling);
}

// A failed move must undo what Next prepared: a reset flag or handled transition left standing
// would outlive a change of clip that did not happen.
TEST_F(TransportNavigation, NextAtTheLastClipChangesNothingAndLeavesNoResetBehind) {
    world.setRows({clipRow(clipNamed("first.mov")), clipRow(clipNamed("last.mov"))});
    world.activation->handleDoubleClick(1);
    world.settle();
    // The old message gives the last check something to clear: Next drops it even though the move
    // fails.
    world.player->setErrorMessage(QStringLiteral("an earlier problem"));
    log::Recorder recorder;
    world.navigator->goToNextClip();
    world.settle();
    EXPECT_TRUE(recorder.contains("[NEXT-CLIP] Failed to move to next item"));
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    EXPECT_FALSE(world.state.isResettingPlayback());
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
    EXPECT_FALSE(world.player->errorMessage().has_value());
}

// The text file makes the first-frame preload fail. The handled transition must then be empty, and
// the standard load follows a moment later, hence the 10 ms before its log line is expected.
TEST_F(TransportNavigation, NextWhoseCueIsRefusedFallsBackToTheStandardLoad) {
    const std::string notMedia = engine::test::writeScratchFile("broken.mov", "not a movie");
    world.setRows({clipRow(clipNamed("first.mov")), clipRow(notMedia)});
    world.activation->handleDoubleClick(0);
    world.settle();
    log::Recorder recorder;
    world.navigator->goToNextClip();
    world.settle();
    EXPECT_TRUE(recorder.contains("[NEXT-CLIP] Failed to preload first frame, falling back to standard load"));
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
    world.advance(milliseconds(10));
    // This line shows that the standard load ran; it says nothing about the file's content, which
    // is still plain text.
    EXPECT_TRUE(recorder.contains("[LOAD] Load result: SUCCESS"));
}

TEST_F(TransportNavigation, OnAFiringPrimaryNextOnlyRelays) {
    world.setRows({clipRow(clipNamed("first.mov")), clipRow(clipNamed("next.mov"))});
    world.activation->handleDoubleClick(0);
    world.settle();
    // Mirroring starts after the cue, so the exact count of one relay below belongs to Next alone.
    world.becomeMirroringPrimary(Firing::on);
    world.navigator->goToNextClip();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_FALSE(world.state.isResettingPlayback());
    ASSERT_EQ(world.relays.size(), 1u);
    EXPECT_EQ(world.relays[0].cmd.kind(), OSCCommand::Case::clipNext);
    // The index travels with the command because this machine stays on row 0 and so cannot be
    // asked for the target.
    EXPECT_EQ(world.relays[0].clipIndex, 1) << "the clip the Backup must stand on first";
}

// One button has two meanings. Past IN it restarts the clip and stops it; at IN it moves to the
// row before. The second press therefore depends on the first having brought the scrub frame back
// to 0.
TEST_F(TransportNavigation, PreviousRestartsAtInThenGoesToThePreviousClip) {
    world.becomeMirroringPrimary(Firing::off);
    world.setRows({clipRow(clipNamed("first.mov")), clipRow(clipNamed("second.mov"))});
    world.activation->handleDoubleClick(1);
    world.settle();
    world.playPause->togglePlayPause();
    world.settle();
    world.player->seekToFrame(10);
    world.settle();
    // Frame 10 lies past IN, which is 0 here, and the end flag is raised by hand so that the
    // restart has something to clear.
    world.state.setScrubFrame(10);
    world.state.setHasReachedEnd(true);
    // The cue and the play may have relayed already, so the restart is measured against this count
    // and not against zero.
    const std::size_t asked = world.relays.size();

    world.navigator->handlePreviousButton();
    world.settle();
    EXPECT_FALSE(world.engineRolling());
    EXPECT_TRUE(world.waitForEngineFrame(0));
    // The seek bar follows the engine's published frame, which a busy machine publishes late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.state.scrubFrame() == 0; }, test::kPatienceMs));
    EXPECT_FALSE(world.state.hasReachedEnd());
    EXPECT_EQ(world.relays.size(), asked) << "the restart is not relayed";

    world.navigator->handlePreviousButton();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_EQ(world.player->getCurrentFilePath(), world.playlist.items()[0].filePath());
    ASSERT_FALSE(world.relays.empty());
    EXPECT_EQ(world.relays.back().cmd.kind(), OSCCommand::Case::clipPrev);
}

// Frame 12 lies before IN at 30, so a restart would jump forward; the button goes to the row
// before instead.
TEST_F(TransportNavigation, PreviousBeforeInGoesBackOrDoesNothingAtTheFirstClip) {
    PlaylistItem trimmed = clipRow(clipNamed("second.mov"));
    trimmed.inFrame = 30;
    world.setRows({clipRow(clipNamed("first.mov")), trimmed});
    world.activation->handleDoubleClick(1);
    world.settle();
    world.state.setScrubFrame(12);
    world.navigator->handlePreviousButton();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);

    // On the first row with the playhead at IN there is neither a restart nor a move to make, and
    // the button does not even log a failed attempt.
    world.state.setScrubFrame(0);
    log::Recorder recorder;
    world.navigator->handlePreviousButton();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_TRUE(recorder.lines().empty());
}

// IN at 80 is clamped to the last frame of a 50-frame file, 50 - 1 = 49, and the row itself still
// becomes current.
TEST_F(TransportNavigation, PreviousParksThePreviousClipOnItsClampedInWithItsSettings) {
    PlaylistItem previous = clipRow(clipNamed("previous.mov"));
    previous.inFrame = 80;  // past the 50-frame file
    previous.isLooping = true;
    previous.clipMuted = true;
    world.setRows({previous, clipRow(clipNamed("current.mov"))});
    world.activation->handleDoubleClick(1);
    world.settle();
    world.player->setErrorMessage(QStringLiteral("an earlier problem"));
    log::Recorder recorder;
    world.navigator->goToPreviousClip();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_TRUE(
        recorder.contains("[PREV-CLIP] Successfully moved to previous item, preloading and showing first frame..."));
    EXPECT_TRUE(world.waitForEngineFrame(49));
    EXPECT_TRUE(world.player->isLooping());
    EXPECT_TRUE(world.player->errorMessage().has_value()) << "the previous move leaves the message up";
    world.advance(milliseconds(510));
    EXPECT_FALSE(world.state.isResettingPlayback());
    EXPECT_FALSE(recorder.contains("[NEXT-CLIP] === END goToNextClip ==="));
    world.playPause->togglePlayPause();
    world.settle();
    EXPECT_LT(test::playedPeakLevel(*world.player), test::kMutedCeiling);
}

// Calling goToPreviousClip() directly skips the button's own choice, so the refused move is logged
// here, unlike a press on the first row at IN.
TEST_F(TransportNavigation, PreviousAtTheFirstClipLeavesNoResetBehind) {
    world.setRows({clipRow(clipNamed("first.mov")), clipRow(clipNamed("last.mov"))});
    world.activation->handleDoubleClick(0);
    world.settle();
    log::Recorder recorder;
    world.navigator->goToPreviousClip();
    world.settle();
    EXPECT_TRUE(recorder.contains("[PREV-CLIP] Failed to move to previous item"));
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_FALSE(world.state.isResettingPlayback());
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
}

TEST_F(TransportNavigation, PreviousOnAStartInBlackClipRestartsItBlack) {
    PlaylistItem row = clipRow(clipNamed("black.mov"));
    row.startInBlack = true;
    world.settings.autoPlayOnLoad.set(true);  // cued with its picture
    world.setRows({row});
    log::Recorder recorder;
    world.activation->handleDoubleClick(0);
    world.settle();
    world.advance(milliseconds(110));
    // The picture must be out first: without it the black frame below could be left over from the
    // cue and prove nothing about the restart.
    ASSERT_TRUE(world.waitForLine(recorder, "[FIRST-FRAME] First frame emitted to sink (blackout=no)"));
    world.player->seekToFrame(20);
    world.settle();
    world.state.setScrubFrame(20);
    // Clearing the log makes the black frame awaited below one that the restart produced.
    recorder.clear();
    world.navigator->handlePreviousButton();
    world.settle();
    EXPECT_TRUE(world.waitForLine(recorder, "[CUE-BLACK] cued fresh black frame (160x90 fmt=0x76323130)"));
    EXPECT_TRUE(world.waitForEngineFrame(0));
}

TEST_F(TransportNavigation, PreviousWhileTheRowsCueIsInFlightStillRestartsItBlack) {
    // Previous pressed before the row's background cue is done: the black and the seek
    // follow the cue in order, instead of the cue taking (or clearing) the black for itself.
    PlaylistItem row = clipRow(clipNamed("black.mov"));
    row.startInBlack = true;
    world.settings.autoPlayOnLoad.set(true);
    world.setRows({row});
    log::Recorder recorder;
    world.activation->handleDoubleClick(0);
    // There is deliberately no settle after the double click, which would finish the cue and
    // remove the overlap. Frame 20 lies past IN, so the press asks for a restart.
    world.state.setScrubFrame(20);
    world.navigator->handlePreviousButton();
    world.settle();
    world.advance(milliseconds(110));
    EXPECT_TRUE(world.waitForLine(recorder, "[CUE-BLACK] cued fresh black frame (160x90 fmt=0x76323130)"));
}

}  // namespace
}  // namespace orvelo
