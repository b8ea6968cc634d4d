// Cueing a row by activation: the row becomes current and is parked on its cue frame with
// its loop range, transition, fades and gain; folders, attached audio, missing files, the
// mirror and the Backup's follow state.

#include <gtest/gtest.h>

#include "SyncPairingOfRole.h"
#include "TestMedia.h"
#include "TransportLevels.h"
#include "TransportWorld.h"
#include "log/Log.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;
using Firing = test::TransportWorld::Firing;

// Cues rows through the activation object of a complete transport world and reads the outcome from
// the playlist, the player, the relayed commands and the log. A test sets the rows, and where
// needed the sync role or the settings, then activates one and lets the world settle before it
// checks anything. What is due later, such as an automatic start, a pre-roll or a delivery at the
// common deadline, comes only when the test moves time on.
class TransportActivation : public testing::Test {
protected:
    test::TransportWorld world;
};

// The relayed number counts clips from 1 and leaves folders out: the row at index 2, behind a
// folder and one clip, is clip 2. The in point of 120 is held to the last of the 50 frames, 49.
TEST_F(TransportActivation, ParksTheRowOnItsCueFrameWithItsSettingsAndAsksTheMirrorWithItsClipNumber) {
    PlaylistItem row = clipRow(transportClip());
    row.inFrame = 120;  // past the 50 frames: parked on the last
    row.isLooping = true;
    // With firing off, the primary cues the row itself and also relays the command; with firing
    // on, the cue would wait for the mirror.
    world.becomeMirroringPrimary(Firing::off);
    world.setRows({PlaylistItem::folderNamed("Act 1"), clipRow(transportClip()), row});
    log::Recorder recorder;
    world.activation->handleDoubleClick(2);
    world.settle();

    EXPECT_EQ(world.playlist.currentIndex(), 2);
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet{2});
    EXPECT_TRUE(world.player->isFileLoaded());
    EXPECT_TRUE(world.waitForEngineFrame(49));
    EXPECT_TRUE(world.player->isLooping());
    EXPECT_FALSE(world.engineRolling());
    EXPECT_EQ(world.relayedCommands(),
              std::vector<OSCCommand>{OSCCommand::withInteger(OSCCommand::Case::loadIndex, 2)});
    EXPECT_TRUE(recorder.contains("[DOUBLE-CLICK] Applying clip settings - Loop: true, Autoplay: false"));
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS")) << "the index observer must leave the cue alone";
}

TEST_F(TransportActivation, AMutedRowIsCuedAtMinusSixtyDecibelsWhateverItsGain) {
    PlaylistItem loud = clipRow(transportClip());
    PlaylistItem muted = loud;
    // The row was copied from the first, so it needs an id of its own to remain a distinct row.
    muted.id = QUuid::createUuid();
    muted.gainDB = 6;
    muted.clipMuted = true;
    world.setRows({loud, muted});
    world.activation->handleDoubleClick(0);
    world.settle();
    // Shows first that this clip is audible at 0 dB, above 0.05; otherwise the low reading of the
    // muted row would prove nothing.
    EXPECT_GT(test::playedPeakLevel(*world.player), test::kAudibleLevel);
    world.activation->handleDoubleClick(1);
    world.settle();
    // The muted row carries +6 dB, yet its peak stays below 0.01, so the mute overrides the gain.
    EXPECT_LT(test::playedPeakLevel(*world.player), test::kMutedCeiling);
}

// Each activation of the folder flips its collapsed state. The world is made a mirroring primary
// so that a cue, if one were made, would also show up as a relayed command.
TEST_F(TransportActivation, AFolderOpensOrClosesAndNothingIsCued) {
    world.becomeMirroringPrimary(Firing::off);
    world.setRows({PlaylistItem::folderNamed("Act 1"), clipRow(transportClip())});
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_TRUE(world.playlist.items()[0].isCollapsed);
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_FALSE(world.playlist.items()[0].isCollapsed);
    EXPECT_EQ(world.playlist.currentIndex(), -1);
    EXPECT_FALSE(world.player->isFileLoaded());
    EXPECT_TRUE(world.relays.empty());
}

TEST_F(TransportActivation, AMissingFileIsOfferedForRelocationAndNothingChanges) {
    // The path names a file that does not exist. The request takes its title from the row's
    // display name, and since nothing was current before, the index must still be -1.
    PlaylistItem missing = clipRow(engine::test::scratchFolder() + "/offline/interview.mov");
    missing.displayName = QStringLiteral("Interview");
    world.setRows({clipRow(transportClip()), missing});
    world.activation->handleDoubleClick(1);
    world.settle();
    ASSERT_EQ(world.relocationRequests.size(), 1u);
    EXPECT_EQ(world.relocationRequests[0].title, QStringLiteral("Locate Interview"));
    EXPECT_EQ(world.relocationRequests[0].prompt, QStringLiteral("Use This File"));
    EXPECT_EQ(world.playlist.currentIndex(), -1);
    EXPECT_FALSE(world.player->isFileLoaded());
}

TEST_F(TransportActivation, AnAttachedAudioRowCuesItsStillAndOfflineAudioAsksForItsFile) {
    const std::string still = engine::test::testMediaPath(engine::test::media::pngStill());
    const std::string audio = engine::test::testMediaPath(engine::test::media::wavStereo());
    PlaylistItem stillRow(QUrl::fromLocalFile(QString::fromStdString(still)),
                          PlaylistItem::makeStillFileInfo(QUrl::fromLocalFile(QString::fromStdString(still))));
    PlaylistItem audioRow = clipRow(audio);
    // The link makes this row belong to the still above it, so activating index 1 makes index 0
    // current and loads the still's file.
    audioRow.audioLinkedToPrev = true;
    world.setRows({stillRow, audioRow});
    world.activation->handleDoubleClick(1);
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(still));

    PlaylistItem offline = clipRow(engine::test::scratchFolder() + "/offline.wav");
    offline.audioLinkedToPrev = true;
    world.setRows({stillRow, offline});
    world.activation->handleDoubleClick(1);
    world.settle();
    // The first half raised no request, so this single one comes from the offline audio row.
    EXPECT_EQ(world.relocationRequests.size(), 1u);
}

// The command is relayed at once, but the primary's own playlist and engine stay untouched. The
// same command reaches the delivered list only when the common deadline passes, so both machines
// can act together.
TEST_F(TransportActivation, OnAFiringPrimaryNothingIsCuedUntilTheMirrorDeliversIt) {
    world.setRows({clipRow(transportClip())});
    world.becomeMirroringPrimary(Firing::on);
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), -1);
    EXPECT_FALSE(world.player->isFileLoaded());
    const std::vector<OSCCommand> cue{OSCCommand::withInteger(OSCCommand::Case::loadIndex, 1)};
    EXPECT_EQ(world.relayedCommands(), cue);
    EXPECT_TRUE(world.delivered.empty());
    world.passCommonDeadline();
    EXPECT_EQ(world.delivered, cue) << "delivered at the common deadline";
}

TEST_F(TransportActivation, OnAPairedBackupACueClearsTheFollowBlockedReason) {
    world.syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    // The reason is set before the cue, so that its absence afterwards can only come from
    // activating the row on this Backup.
    world.mirror.setFollowBlocked(QStringLiteral("different project"));
    world.setRows({clipRow(transportClip())});
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_FALSE(world.mirror.followBlocked().has_value());
}

TEST_F(TransportActivation, ARefusedCueLeavesTheRowCurrentAndTheEngineAsItWas) {
    // The file exists, so the row passes the check for missing files and fails only when the
    // engine tries to read it. The playlist then names row 1 while the player still holds the file
    // of row 0.
    const std::string notMedia = engine::test::writeScratchFile("notes.mov", "not a movie");
    world.setRows({clipRow(transportClip()), clipRow(notMedia)});
    world.activation->handleDoubleClick(0);
    world.settle();
    log::Recorder recorder;
    world.activation->handleDoubleClick(1);
    world.settle();
    EXPECT_TRUE(recorder.contains("[DOUBLE-CLICK] Failed to preload first frame"));
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    EXPECT_EQ(world.player->getCurrentFilePath(), QString::fromStdString(transportClip()));
}

// The start has happened by 110 ms, while the pre-roll of the next row has not begun; it has by
// 210 ms. The picture is shown despite the start-in-black flag because the clip is about to play.
TEST_F(TransportActivation, WithAutoPlayAStartInBlackRowShowsItsPictureAndStartsBeforeThePreRoll) {
    world.settings.autoPlayOnLoad.set(true);
    PlaylistItem row = clipRow(transportClip());
    row.startInBlack = true;
    row.autoplayNext = true;
    world.setRows({row, clipRow(transportClip())});
    log::Recorder recorder;
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_TRUE(world.waitForLine(recorder, "[FIRST-FRAME] First frame emitted to sink (blackout=no)"));
    world.advance(milliseconds(110));
    EXPECT_TRUE(world.engineRolling());
    EXPECT_FALSE(recorder.contains("[PRELOAD] Starting background preload for: " + test::fileNameOf(transportClip())));
    world.advance(milliseconds(100));
    EXPECT_TRUE(recorder.contains("[PRELOAD] Starting background preload for: " + test::fileNameOf(transportClip())));
}

// The first frame is emitted as blackout, and 300 ms later, well past the 110 ms by which an
// automatic start shows, the engine is still parked.
TEST_F(TransportActivation, WithoutAutoPlayAStartInBlackRowIsParkedOnBlack) {
    PlaylistItem row = clipRow(transportClip());
    row.startInBlack = true;
    world.setRows({row});
    log::Recorder recorder;
    world.activation->handleDoubleClick(0);
    world.settle();
    EXPECT_TRUE(world.waitForLine(recorder, "[FIRST-FRAME] First frame emitted to sink (blackout=yes)"));
    world.advance(milliseconds(300));
    EXPECT_FALSE(world.engineRolling());
}

TEST_F(TransportActivation, ReturnActivatesTheSelectedRow) {
    world.setRows({clipRow(transportClip()), clipRow(transportClip())});
    // Selecting a row does not make it current; the activation that follows does.
    world.playlist.selectItem(1);
    world.activation->activateSelectedClip();
    world.settle();
    EXPECT_EQ(world.playlist.currentIndex(), 1);
}

}  // namespace
}  // namespace orvelo
