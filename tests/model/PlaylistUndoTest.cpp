/*
 * Checks that an undo step brings back the whole list as it was, and what that does to the current
 * row, the selection and the undo callbacks. Edits run on a playlist with a QUndoStack attached;
 * undo() and redo() are then called on the stack, and the playlist must follow. The current row
 * and the selection are carried over by row, not by number, and rows that an undo takes away drop
 * out of them.
 */
#include "model/PlaylistManager.h"

#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QUndoStack>

namespace orvelo {
namespace {

using test::layout;
using test::names;
using test::words;
using Indices = PlaylistManager::IndexSet;

// Keeps a log of the two undo callbacks in calls, so tests can check which ran and in what order.
// undo is declared before playlist and is therefore destroyed after it.
class PlaylistUndo : public testing::Test {
protected:
    void SetUp() override {
        playlist.setUndoStack(&undo);
        playlist.onUndoRemovedLoadedClip = [this] { calls.append(QStringLiteral("removed loaded clip")); };
        playlist.onUndoRestore = [this] { calls.append(QStringLiteral("restored")); };
        // addItems() gets empty metadata from here, so the made-up paths under /show need no
        // media.
        setMetadataProbe([](const QString&) { return VideoFileInfo{}; });
    }
    // The probe is not part of the fixture and would otherwise stay set for later tests.
    void TearDown() override { setMetadataProbe({}); }

    QUndoStack undo;
    PlaylistManager playlist;
    QStringList calls;
};

TEST_F(PlaylistUndo, UndoingTheAddOfTheCurrentClipUnloadsItFirst) {
    playlist.addItems({QUrl::fromLocalFile("/show/a.mov"), QUrl::fromLocalFile("/show/b.mov")});
    playlist.activateItem(1);
    ASSERT_EQ(undo.undoText(), QStringLiteral("Add Clips"));
    undo.undo();
    EXPECT_TRUE(playlist.items().isEmpty());
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(playlist.selectedIndices().empty());
    EXPECT_EQ(calls, QStringList({"removed loaded clip", "restored"}));
}

TEST_F(PlaylistUndo, UndoingADeleteBringsTheRowBackButNotAsCurrent) {
    playlist.setItems(layout({"m:r0", "m:r1", "m:r2", "m:r3"}));
    playlist.activateItem(1);
    // r1 was current and is now gone; r2 stands at row 1 until the undo puts it back to 2.
    playlist.removeItem(1);  // selection moves to r2
    undo.undo();
    EXPECT_EQ(names(playlist), words("r0 r1 r2 r3"));
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), 2);
    EXPECT_EQ(playlist.selectedIndices(), Indices{2});
    EXPECT_EQ(calls, QStringList{"restored"});
}

TEST_F(PlaylistUndo, RedoGivesBackExactlyTheRowsBeforeTheUndo) {
    playlist.setItems(layout({"F:F", "m:f1@F", "s:s", "a+:a", "m:m"}));
    // Gap 1 is directly below F, so s and a join the folder: F s a f1 m. Whole rows are compared
    // after the redo because names alone would miss the folder ids.
    playlist.moveItem({2}, 1);
    const auto afterMove = playlist.items();
    undo.undo();
    EXPECT_EQ(names(playlist), words("F f1 s a m"));
    EXPECT_EQ(undo.redoText(), QStringLiteral("Reorder Playlist"));
    undo.redo();
    EXPECT_EQ(playlist.items(), afterMove);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Reorder Playlist"));
    // A second round, as a redo must not use up what it restores.
    undo.undo();
    undo.redo();
    EXPECT_EQ(playlist.items(), afterMove);
}

TEST_F(PlaylistUndo, AStepRestoresTheWholeListIncludingLaterUnlabelledEdits) {
    playlist.setItems(layout({"m:r0", "m:r1"}));
    PlaylistItem row = playlist.items()[0];
    row.isLooping = true;
    playlist.updateItem(row, QStringLiteral("Toggle Loop"));
    PlaylistItem refreshed = playlist.items()[1];
    refreshed.fileInfo.width = 3840;
    // Without a label no step is pushed, so the one undo below goes back past both edits.
    playlist.updateItem(refreshed);
    undo.undo();
    EXPECT_FALSE(playlist.items()[0].isLooping);
    EXPECT_EQ(playlist.items()[1].fileInfo.width, 0);  // reverted with the step, as designed
}

TEST_F(PlaylistUndo, UndoingAReorderOfTheCurrentRowKeepsItCurrent) {
    playlist.setItems(layout({"m:r0", "m:r1", "m:r2", "m:r3"}));
    playlist.activateItem(1);
    playlist.moveItem({1}, 4);
    EXPECT_EQ(playlist.currentIndex(), 3);
    undo.undo();
    EXPECT_EQ(names(playlist), words("r0 r1 r2 r3"));
    EXPECT_EQ(playlist.currentIndex(), 1);
    EXPECT_EQ(playlist.selectedIndex(), 1);
    undo.redo();
    EXPECT_EQ(playlist.currentIndex(), 3);
    EXPECT_EQ(calls, QStringList({"restored", "restored"}));
}

TEST_F(PlaylistUndo, AnchorGoneAfterUndoFallsToTheLowestSurvivingSelection) {
    playlist.setItems(layout({"m:r0", "m:r1", "m:r2", "m:r3", "m:r4", "m:r5", "m:r6", "m:r7"}));
    playlist.addWebPage(QStringLiteral("https://example.org"));  // row 8, the step to undo
    playlist.setSelectedIndices({4, 7, 8});
    // The anchor is the web page, which the undo removes; rows 4 and 7 survive, and the lower one
    // takes over.
    playlist.setSelectedIndex(8);
    undo.undo();
    EXPECT_EQ(playlist.selectedIndices(), Indices({4, 7}));
    EXPECT_EQ(playlist.selectedIndex(), 4);
}

TEST_F(PlaylistUndo, OnlySixLevelsAreKept) {
    // Seven adds on a stack of six: the oldest step falls off, so undoing all the rest leaves one
    // folder.
    for (int i = 0; i < 7; ++i) playlist.addFolder();
    EXPECT_EQ(undo.count(), PlaylistManager::kUndoLevels);
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(names(playlist), QStringList{"New Folder"});  // the first step can no longer be undone
}

TEST_F(PlaylistUndo, WithoutAnUndoStackEditsStillHappen) {
    PlaylistManager alone;
    alone.setItems(layout({"m:r0", "m:r1"}));
    // [r0, r1] becomes [r1, r0], so the removal below takes r1 and r0 remains.
    alone.moveItem({0}, 2);
    alone.removeItem(0);
    alone.addFolder();
    EXPECT_EQ(names(alone), QStringList({"r0", "New Folder"}));
    {
        // The stack is destroyed while alone still has it set, so the playlist must notice its end
        // by itself.
        QUndoStack shortLived;
        alone.setUndoStack(&shortLived);
    }
    alone.clear();  // the stack is gone: nothing is recorded, nothing crashes
    EXPECT_TRUE(alone.items().isEmpty());
}

TEST_F(PlaylistUndo, EveryEditNamesItsStep) {
    struct Case {
        const char* name;
        std::function<void(PlaylistManager&)> edit;
    };
    // The edits work on [r0, F, f2, r3] from the loop below, so row 1 is the folder and row 3 a
    // clip outside it.
    const std::vector<Case> cases = {
        {"Add Folder", [](auto& p) { p.addFolder(); }},
        {"Add Clip", [](auto& p) { p.addItems({QUrl::fromLocalFile("/show/x.mov")}); }},
        {"Add Clips",
         [](auto& p) {
             p.addItems({QUrl::fromLocalFile("/show/x.mov"), QUrl::fromLocalFile("/show/y.mov")});
         }},
        {"Add Web Page", [](auto& p) { p.addWebPage(QStringLiteral("https://example.org")); }},
        {"Delete Clip", [](auto& p) { p.removeItem(0); }},
        {"Delete Folder", [](auto& p) { p.removeItem(1); }},
        {"Delete Clips",
         [](auto& p) {
             p.setSelectedIndices({0, 3});
             p.removeSelectedItems();
         }},
        {"Move to Folder", [](auto& p) { p.moveItems({3}, p.items()[1].id); }},
        {"Reorder Playlist", [](auto& p) { p.moveItem({3}, 0); }},
        {"Clear Playlist", [](auto& p) { p.clear(); }},
        {"Rename Clip",
         [](auto& p) {
             auto row = p.items()[0];
             row.displayName = "Intro";
             p.updateItem(row, "Rename Clip");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QUndoStack stack;
        PlaylistManager edited;
        edited.setUndoStack(&stack);
        edited.setItems(layout({"m:r0", "F:F", "m:f2@F", "m:r3"}));
        const auto before = edited.items();
        c.edit(edited);
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.undoText(), QString::fromLatin1(c.name));
        // Whole rows are compared, so after "Delete Folder" the undo must also give f2 its
        // membership in F back.
        stack.undo();
        EXPECT_EQ(edited.items(), before);
    }
}

}  // namespace
}  // namespace orvelo
