// Duplicating rows and folders (what a copy holds, where it lands, how the current row and
// the selection follow, undo names) and attaching audio to stills (the rule, the folder the
// audio takes, undo names and the player follow-ups).

#include "ColumnWorld.h"
#include "mainwindow/playlist/AudioAttachment.h"
#include "mainwindow/playlist/PlaylistDuplicate.h"

#include <gtest/gtest.h>

using namespace orvelo;

namespace {

class Duplicating : public testing::Test {
protected:
    QStringList names() const {
        QStringList out;
        for (const PlaylistItem& row : world.playlist.items()) out << row.displayName;
        return out;
    }

    test::ColumnWorld world;
    // Declared after the world it is made from, because its hooks write into that world's
    // transportCalls.
    PlaylistColumnServices services = world.services();
};

TEST_F(Duplicating, ACopyKeepsTheRowsSettingsButNotItsIdentityTriggerOrAttachment) {
    PlaylistItem clip = world.clip("A.mov");
    clip.inFrame = 10;
    clip.outFrame = 50;
    clip.bookmarks.append(TimecodeBookmark{});
    clip.isLooping = true;
    clip.gainDB = -6;
    clip.clipMuted = true;
    clip.transitionType = TransitionType::wipe;
    clip.ftbOutSeconds = 2;
    clip.triggerTC = QStringLiteral("01:00:00:00");
    // No folder with this id exists; the copy's folder is simply the second argument of
    // duplicatedClipItem.
    clip.groupID = QUuid::createUuid();
    const PlaylistItem copy = duplicatedClipItem(clip, clip.groupID);
    EXPECT_NE(copy.id, clip.id);
    EXPECT_FALSE(copy.triggerTC.has_value());
    // Starts from the source and changes only the two fields that may differ. Comparing whole rows
    // then also catches a setting lost in copying that no line here names.
    PlaylistItem expected = clip;
    expected.id = copy.id;
    expected.triggerTC = std::nullopt;
    EXPECT_EQ(copy, expected) << "everything else as the source";

    world.playlist.addWebPage(QStringLiteral("https://example.org/a"));
    const PlaylistItem page = world.playlist.items()[0];
    const PlaylistItem pageCopy = duplicatedClipItem(page, std::nullopt);
    // A page's placeholder URL is built from its row id, so a copy with a new id needs a new URL
    // too, while the address is kept.
    EXPECT_EQ(pageCopy.url, PlaylistItem::webRowURL(pageCopy.id)) << "its own placeholder";
    EXPECT_EQ(pageCopy.webURLString, page.webURLString);
    EXPECT_FALSE(pageCopy.audioLinkedToPrev);
}

TEST_F(Duplicating, ClipCopiesLandBelowTheRowAndItsAudioWhileIndicesFollowTheirRows) {
    PlaylistItem folder = world.folder("F");
    // A still is a .png with zero duration, so movieInfo also works out zero frames.
    PlaylistItem still = world.clip("S.png", test::ColumnWorld::movieInfo(1, 0));
    still.groupID = folder.id;
    PlaylistItem audio = world.clip("S.wav", test::ColumnWorld::audioInfo(2, 48000, 5));
    audio.groupID = folder.id;
    audio.audioLinkedToPrev = true;
    // Rows are A 0, F 1, the still 2, its audio 3 and B 4. The copy of the still has to go to 4:
    // at 3 it would come between the still and its audio, whose link means the row directly above.
    world.playlist.setItems({world.clip("A.mov"), folder, still, audio, world.clip("B.mov")});
    world.playlist.setCurrentIndex(4);
    world.playlist.setSelectedIndices({0, 4});
    world.playlist.setSelectedIndex(0);

    duplicateClip(services, 2, world.playlist.items()[2]);
    // The still and its audio both show as S, so this list cannot tell them apart; the checks on
    // rows 3 and 4 do.
    EXPECT_EQ(names(), QStringList({"A", "F", "S", "S", "S", "B"}));
    const PlaylistItem& copy = world.playlist.items()[4];
    EXPECT_TRUE(copy.isStillItem());
    EXPECT_EQ(copy.groupID, folder.id);
    EXPECT_TRUE(world.playlist.items()[3].audioLinkedToPrev) << "the source keeps its audio";
    // One row went in at 4, so B moves from 4 to 5 and the current and selected indices move with
    // it. The anchor at 0 lies above the insertion and stays.
    EXPECT_EQ(world.playlist.currentIndex(), 5);
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0, 5}));
    EXPECT_EQ(world.playlist.selectedIndex(), 0);
    EXPECT_EQ(world.undoStack.undoText(), "Duplicate Clip");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"})) << "what plays next may have changed";

    // A single undo step takes out the copy and also brings the current index back to 4.
    world.undoStack.undo();
    EXPECT_EQ(names(), QStringList({"A", "F", "S", "S", "B"}));
    EXPECT_EQ(world.playlist.currentIndex(), 4);
}

TEST_F(Duplicating, FolderCopiesGoBelowTheWholeFolderWithTheirAudioStillAttached) {
    PlaylistItem folder = world.folder("Act", true);
    PlaylistItem still = world.clip("S.png", test::ColumnWorld::movieInfo(1, 0));
    still.groupID = folder.id;
    PlaylistItem audio = world.clip("S.wav", test::ColumnWorld::audioInfo(2, 48000, 5));
    audio.groupID = folder.id;
    audio.audioLinkedToPrev = true;
    PlaylistItem empty = world.folder("Empty");
    world.playlist.setItems({folder, still, audio, empty, world.clip("B.mov")});
    world.playlist.setCurrentIndex(4);

    // The folder and its two members are rows 0 to 2, so the copy fills 3 to 5, and B, the current
    // row, moves from 4 to 7.
    duplicateFolder(services, 0, folder);
    ASSERT_EQ(names(), QStringList({"Act", "S", "S", "Act", "S", "S", "Empty", "B"}));
    const auto& rows = world.playlist.items();
    EXPECT_NE(rows[3].id, folder.id);
    EXPECT_TRUE(rows[3].isCollapsed);
    // The copied members must point to the new folder's id; with the old one they would still
    // belong to the source.
    EXPECT_EQ(rows[4].groupID, rows[3].id);
    EXPECT_EQ(rows[5].groupID, rows[3].id);
    // The link can stay here because the copied still lands directly above its copied audio.
    EXPECT_TRUE(rows[5].audioLinkedToPrev);
    EXPECT_EQ(world.playlist.currentIndex(), 7);
    EXPECT_EQ(world.undoStack.undoText(), "Duplicate Folder");

    // A folder without members is a block of one row, so its copy goes directly below it.
    duplicateFolder(services, 6, rows[6]);
    EXPECT_EQ(names(), QStringList({"Act", "S", "S", "Act", "S", "S", "Empty", "Empty", "B"}));
}

TEST_F(Duplicating, DuplicateClipCommandNeedsOneSelectedNonFolderRow) {
    world.playlist.setItems({world.folder("F"), world.clip("A.mov"), world.clip("B.mov")});
    struct Case {
        PlaylistManager::IndexSet selection;
        int anchor;
        int rowsAfter;
    };
    // All cases share one playlist, so the three that must do nothing come first and keep the
    // count at 3. Only the last, a single clip with its anchor, adds a row.
    const Case cases[] = {{{}, -1, 3}, {{0}, 0, 3}, {{1, 2}, 1, 3}, {{1}, 1, 4}};
    for (const Case& c : cases) {
        world.playlist.setSelectedIndices(c.selection);
        world.playlist.setSelectedIndex(c.anchor);
        duplicateSelectedClip(services);
        EXPECT_EQ(world.playlist.items().size(), c.rowsAfter) << c.anchor;
    }
    EXPECT_EQ(names(), QStringList({"F", "A", "A", "B"}));
}

// Takes over the fixture as it is, so these tests run under a suite name of their own.
class AttachingAudio : public Duplicating {};

TEST_F(AttachingAudio, OnlyAnAudioRowDirectlyBelowAVisibleStillMayAttach) {
    PlaylistItem open = world.folder("Open");
    PlaylistItem shut = world.folder("Shut", true);
    // This still is directly above row 10 in the list, but its folder is collapsed, so on screen
    // the audio is not below a still and may not attach.
    PlaylistItem hiddenStill = world.clip("H.png", test::ColumnWorld::movieInfo(1, 0));
    hiddenStill.groupID = shut.id;
    const auto audio = [&](const QString& name) {
        return world.clip(name + ".wav", test::ColumnWorld::audioInfo(2, 48000, 5));
    };
    world.playlist.setItems({
        audio("first"),                                           // 0 first row
        world.clip("S.png", test::ColumnWorld::movieInfo(1, 0)),  // 1
        audio("belowStill"),                                      // 2 yes
        audio("belowAudio"),                                      // 3
        world.clip("M.mov"),                                      // 4
        audio("belowMovie"),                                      // 5
        open,                                                     // 6
        audio("belowFolder"),                                     // 7
        shut, hiddenStill,                                        // 8, 9
        audio("belowHidden"),                                     // 10
        world.clip("T.jpg", test::ColumnWorld::movieInfo(1, 0)),  // 11
        world.clip("N.mov"),                                      // 12 not audio
    });
    world.playlist.addWebPage(QStringLiteral("https://example.org"));  // 13
    // The page is appended by the playlist itself, so the rows are read back before the last audio
    // row can go below it.
    QList<PlaylistItem> rows = world.playlist.items();
    rows << audio("belowWeb");  // 14
    world.playlist.setItems(rows);
    // Runs one past each end of rows 0 to 14, so an index without a row must give false too.
    for (int index = -1; index <= 15; ++index) {
        EXPECT_EQ(canAttachToPrev(world.playlist, index), index == 2) << index;
    }
}

TEST_F(AttachingAudio, AttachingTakesTheStillsFolderAndDetachingKeepsIt) {
    PlaylistItem folder = world.folder("F");
    PlaylistItem still = world.clip("S.png", test::ColumnWorld::movieInfo(1, 0));
    still.groupID = folder.id;
    // The audio starts outside the folder, so the membership checked below can only come from
    // attaching.
    world.playlist.setItems({folder, still, world.clip("S.wav", test::ColumnWorld::audioInfo(2, 48000, 5))});

    setAudioAttachment(services, 2, true);
    EXPECT_TRUE(world.playlist.items()[2].audioLinkedToPrev);
    EXPECT_EQ(world.playlist.items()[2].groupID, folder.id);
    EXPECT_EQ(world.undoStack.undoText(), "Attach Audio");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "rebind"}));

    // Detaching clears only the link; the audio stays in the folder it took from the still.
    setAudioAttachment(services, 2, false);
    EXPECT_FALSE(world.playlist.items()[2].audioLinkedToPrev);
    EXPECT_EQ(world.playlist.items()[2].groupID, folder.id);
    EXPECT_EQ(world.undoStack.undoText(), "Detach Audio");

    // The first undo takes back the detaching, the second the attaching. Link and folder changed
    // in one step, so they return together.
    world.undoStack.undo();
    world.undoStack.undo();
    EXPECT_FALSE(world.playlist.items()[2].audioLinkedToPrev);
    EXPECT_FALSE(world.playlist.items()[2].groupID.has_value()) << "undo gives back flag and folder";

    // count() also includes the undone steps. A new step would first discard those two, so even
    // then the number would change, and an equal count shows that nothing was pushed.
    const int steps = world.undoStack.count();
    setAudioAttachment(services, 1, true);
    // There are only three rows, so 7 is past the end and must be ignored.
    setAudioAttachment(services, 7, true);
    EXPECT_EQ(world.undoStack.count(), steps) << "a still or no row: nothing";
}

}  // namespace
