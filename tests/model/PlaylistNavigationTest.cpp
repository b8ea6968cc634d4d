/*
 * Checks how a playlist moves between its rows: stepping, the automatic follow-up after a clip,
 * selection by clicks, and the edits that replace or clear rows. Each test fills a fresh manager
 * through setItems and then works by row index, where -1 stands for no row. Selection consists of
 * an anchor and a set of indices, kept apart from the current row: activating a row moves all
 * three, while selecting leaves the current row alone. The last tests attach an undo stack to see
 * which edits record a step.
 */
#include "model/PlaylistManager.h"

#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QUndoStack>

#include <vector>

namespace orvelo {
namespace {

using test::audioRow;
using test::folderRow;
using test::inFolder;
using test::movieRow;
using test::stillRow;
using test::webRow;
using Indices = PlaylistManager::IndexSet;
using OptIndex = std::optional<int>;

// [folder, movie, still, attached audio, web]
PlaylistManager& showWithAttachedAudio(PlaylistManager& playlist) {
    // The audio row carries the link flag and sits directly below the still, which makes rows 2
    // and 3 an attached pair. The tests rely on these positions, so inserting a row here shifts
    // their expected indices.
    playlist.setItems({folderRow("F"), movieRow("m"), stillRow("s"), audioRow("a", true), webRow("w")});
    return playlist;
}

// Stepping looks for the nearest playable row strictly after or before the index. From 2 the next
// is 4, because 3 is the still's attached audio, and from 1 there is no previous, because only the
// folder lies above.
TEST(PlaylistNavigation, NextAndPreviousPassOverFoldersAndAttachedAudio) {
    PlaylistManager playlist;
    showWithAttachedAudio(playlist);
    // An index outside the list is still a valid starting point: -1 searches from the top, and 99
    // searches backwards from the end and finds row 4.
    const std::vector<std::tuple<int, OptIndex, OptIndex>> cases = {
        // index, nextClipIndex(after:), previousClipIndex(before:)
        {-1, 1, std::nullopt}, {0, 1, std::nullopt},  {1, 2, std::nullopt}, {2, 4, 1}, {3, 4, 2},
        {4, std::nullopt, 2},  {99, std::nullopt, 4},
    };
    for (const auto& [index, next, previous] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(playlist.nextClipIndex(index), next);
        EXPECT_EQ(playlist.previousClipIndex(index), previous);
    }
    // The pair can be looked up from either side, and every row outside it gives no value.
    EXPECT_EQ(playlist.attachedAudioIndex(2), 3);
    EXPECT_EQ(playlist.attachParentIndex(3), 2);
    EXPECT_EQ(playlist.attachedAudioIndex(1), std::nullopt);
    EXPECT_EQ(playlist.attachParentIndex(2), std::nullopt);
    EXPECT_EQ(playlist.attachedAudioIndex(4), std::nullopt);
    EXPECT_EQ(playlist.attachParentIndex(0), std::nullopt);
}

// Skipping and attaching follow different rules. Stepping passes over any audio row with the link
// flag, while a parent is found only if the row above can carry audio, which a movie cannot.
TEST(PlaylistNavigation, TheLinkFlagAloneHidesAudioUnderAMovie) {
    PlaylistManager playlist;
    playlist.setItems({movieRow("m"), audioRow("a", true), movieRow("n")});
    EXPECT_EQ(playlist.nextClipIndex(0), 2);
    EXPECT_EQ(playlist.previousClipIndex(2), 0);
    EXPECT_EQ(playlist.attachParentIndex(1), std::nullopt);
}

// Collapsing only hides rows from view. Row 2 is hidden, yet it is reached from both directions.
TEST(PlaylistNavigation, MembersOfCollapsedFoldersAreReached) {
    PlaylistManager playlist;
    const auto folder = folderRow("F", true);
    playlist.setItems({movieRow("m"), folder, inFolder(movieRow("f1"), folder), movieRow("n")});
    EXPECT_TRUE(playlist.isRowHidden(2));
    EXPECT_EQ(playlist.nextClipIndex(0), 2);
    EXPECT_EQ(playlist.previousClipIndex(3), 2);
}

// Looping is tested first and stops any follow-up, then auto-first, then auto-follow. Row 5 with
// both flags goes back to 2, the first clip of its folder, not on to 6. Auto-follow steps like
// nextClipIndex, so still 3 passes its audio at 4 and lands on 5. A folder row or an index without
// a row has no target.
TEST(PlaylistFollowTarget, AutoFirstWinsOverAutoFollowAndLoopingStops) {
    // Built once and shared by all cases, so the member rows and the folder row in each list refer
    // to the same folder.
    const auto folder = folderRow("F");
    struct Case {
        const char* what;
        int row;
        bool looping, autoNext, autoFirst;
        OptIndex target;
    };
    // [m0, F, f2, s3, a4 (attached to s3), f5, m6]; members of F: f2, s3, a4, f5
    const std::vector<Case> cases = {
        {"no follow flag", 0, false, false, false, std::nullopt},
        {"auto-follow", 0, false, true, false, 2},
        {"looping wins", 0, true, true, false, std::nullopt},
        {"looping with auto-first", 2, true, false, true, std::nullopt},
        {"still skips its own audio", 3, false, true, false, 5},
        {"both flags: first of its folder", 5, false, true, true, 2},
        {"auto-first outside folders starts the show", 6, false, false, true, 0},
        {"last row follows into nothing", 6, false, true, false, std::nullopt},
        {"folder row", 1, false, true, true, std::nullopt},
        {"no such row", 9, false, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<PlaylistItem> rows = {movieRow("m0"),
                                    folder,
                                    inFolder(movieRow("f2"), folder),
                                    inFolder(stillRow("s3"), folder),
                                    inFolder(audioRow("a4", true), folder),
                                    inFolder(movieRow("f5"), folder),
                                    movieRow("m6")};
        // The last case asks for row 9 of 7, so there is no row to put flags on; the manager is
        // still asked about that index.
        if (c.row < rows.size()) {
            rows[c.row].isLooping = c.looping;
            rows[c.row].autoplayNext = c.autoNext;
            rows[c.row].autoplayFirst = c.autoFirst;
        }
        PlaylistManager playlist;
        playlist.setItems(rows);
        EXPECT_EQ(playlist.followTargetIndex(c.row), c.target);
    }
}

// For a row outside any folder, the first clip is that of the whole playlist. The search does
// enter folders, so row 2 leads to member 1 and not to a top-level row.
TEST(PlaylistFollowTarget, AutoFirstReachesIntoAFolderFromTheTopLevel) {
    PlaylistManager playlist;
    const auto folder = folderRow("F");
    auto last = movieRow("m");
    last.autoplayFirst = true;
    playlist.setItems({folder, inFolder(movieRow("f1"), folder), last});
    EXPECT_EQ(playlist.firstClipIndex(2), 1);
    EXPECT_EQ(playlist.followTargetIndex(2), 1);
}

// The search for a member's first clip stays within its folder. Attached audio does not count, and
// the still at row 1 lies outside the folder, so there is no result.
TEST(PlaylistFollowTarget, FolderWhoseOnlyMemberIsAttachedAudioHasNoFirstClip) {
    PlaylistManager playlist;
    const auto folder = folderRow("F");
    playlist.setItems({folder, stillRow("s"), inFolder(audioRow("a", true), folder)});
    EXPECT_EQ(playlist.firstClipIndex(2), std::nullopt);
    EXPECT_EQ(playlist.firstClipIndex(5), std::nullopt);
}

// The anchor is compared with selectedIndex() and is the fixed end when a selection is extended.
// It can name a row that is not in the selected set.
struct SelectionState {
    int anchor;
    std::vector<int> selected;
};

// Extending replaces the set with the range from the anchor to the clicked row: with anchor 6,
// going from row 2 to row 7 leaves {6, 7}. Toggling a row in makes it the anchor, and toggling the
// anchor out hands over to a remaining row. When the last row is toggled out, the anchor stays at
// 5 with an empty set. An index without a row changes nothing.
TEST(PlaylistSelection, ToggleExtendAndSelectAll) {
    struct Case {
        const char* what;
        SelectionState before;
        std::function<void(PlaylistManager&)> click;
        SelectionState after;
    };
    const std::vector<Case> cases = {
        {"plain click", {2, {1, 2}}, [](auto& p) { p.selectItem(5); }, {5, {5}}},
        {"plain click on no row", {2, {1, 2}}, [](auto& p) { p.selectItem(10); }, {2, {1, 2}}},
        {"toggle the only row out", {5, {5}}, [](auto& p) { p.toggleSelection(5); }, {5, {}}},
        {"toggle the anchor out", {5, {2, 5}}, [](auto& p) { p.toggleSelection(5); }, {2, {2}}},
        {"toggle another row out", {5, {2, 5}}, [](auto& p) { p.toggleSelection(2); }, {5, {5}}},
        {"toggle a row in", {5, {5}}, [](auto& p) { p.toggleSelection(1); }, {1, {1, 5}}},
        {"extend upwards", {6, {6}}, [](auto& p) { p.extendSelection(2); }, {6, {2, 3, 4, 5, 6}}},
        {"extend shrinks around the anchor", {6, {2, 3, 4, 5, 6}}, [](auto& p) { p.extendSelection(7); }, {6, {6, 7}}},
        {"extend with no anchor selects the row alone", {-1, {}}, [](auto& p) { p.extendSelection(3); }, {3, {3}}},
        {"extend to no row", {6, {6}}, [](auto& p) { p.extendSelection(-1); }, {6, {6}}},
        {"select all without anchor", {-1, {}}, [](auto& p) { p.selectAll(); }, {0, {0, 1, 2, 3, 4, 5, 6, 7}}},
        {"select all keeps the anchor", {3, {3}}, [](auto& p) { p.selectAll(); }, {3, {0, 1, 2, 3, 4, 5, 6, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistManager playlist;
        QList<PlaylistItem> rows;
        // Eight rows, 0 to 7, which makes index 10 in the cases above a row that does not exist.
        for (int i = 0; i < 8; ++i) rows.append(movieRow(QString::number(i)));
        playlist.setItems(rows);
        // The starting state is put in directly, so each case depends on a single selection call
        // and not on earlier clicks.
        playlist.setSelectedIndex(c.before.anchor);
        playlist.setSelectedIndices(Indices(c.before.selected.begin(), c.before.selected.end()));
        c.click(playlist);
        EXPECT_EQ(playlist.selectedIndex(), c.after.anchor);
        EXPECT_EQ(playlist.selectedIndices(), Indices(c.after.selected.begin(), c.after.selected.end()));
        EXPECT_EQ(playlist.currentIndex(), -1);  // selecting never changes the current row
    }
}

// Selecting all without an anchor normally puts it on row 0. Here there is no such row, so it has
// to stay at -1.
TEST(PlaylistSelection, SelectAllOnAnEmptyListDoesNothing) {
    PlaylistManager playlist;
    playlist.selectAll();
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(playlist.selectedIndices().empty());
}

// Follows one manager through a whole sequence, so each step depends on the row the previous one
// left current. A step that finds no row returns false and leaves the current row where it was.
TEST(PlaylistCurrentRow, ActivationAndStepping) {
    PlaylistManager playlist;
    showWithAttachedAudio(playlist);

    playlist.activateItem(0);  // a folder row is never current
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_FALSE(playlist.goToPreviousItem());
    EXPECT_EQ(playlist.currentIndex(), -1);

    // With nothing current the search starts from -1, so the first step passes the folder and
    // lands on row 1.
    ASSERT_TRUE(playlist.goToNextItem());
    EXPECT_EQ(playlist.currentIndex(), 1);
    EXPECT_FALSE(playlist.goToPreviousItem());  // only the folder row above
    EXPECT_EQ(playlist.currentIndex(), 1);

    ASSERT_TRUE(playlist.goToNextItem());
    ASSERT_TRUE(playlist.goToNextItem());
    EXPECT_EQ(playlist.currentIndex(), 4);  // over the attached audio
    EXPECT_EQ(playlist.selectedIndex(), 4);
    EXPECT_EQ(playlist.selectedIndices(), Indices{4});
    EXPECT_FALSE(playlist.goToNextItem());
    EXPECT_EQ(playlist.currentIndex(), 4);

    playlist.activateItem(3);  // attached audio is not refused here
    EXPECT_EQ(playlist.currentIndex(), 3);
    EXPECT_EQ(playlist.currentItem()->displayName, QStringLiteral("a"));
    EXPECT_EQ(playlist.selectedItem()->displayName, QStringLiteral("a"));
    // Steps from the attached audio itself, whose nearest playable row above is the still it
    // belongs to.
    ASSERT_TRUE(playlist.goToPreviousItem());
    EXPECT_EQ(playlist.currentIndex(), 2);
}

// Readers have to cope with indices that match no row: single lookups give nothing, and the list
// lookup drops the bad entries. Of -1, 1 and 40 only row 1 remains.
TEST(PlaylistCurrentRow, IndicesThatNameNoRowReadAsNothing) {
    PlaylistManager playlist;
    showWithAttachedAudio(playlist);
    playlist.setCurrentIndex(17);
    playlist.setSelectedIndex(-4);
    playlist.setSelectedIndices({-1, 1, 40});
    EXPECT_FALSE(playlist.currentItem());
    EXPECT_FALSE(playlist.selectedItem());
    ASSERT_EQ(playlist.selectedItems().size(), 1);
    EXPECT_EQ(playlist.selectedItems().first().displayName, QStringLiteral("m"));
}

TEST(PlaylistUpdateItem, ReplacesTheRowWithTheSameIdInPlace) {
    PlaylistManager playlist;
    QUndoStack undo;
    // Attached before the rows are set. The later count of 1 therefore also shows that setItems
    // and activateItem record no step.
    playlist.setUndoStack(&undo);
    showWithAttachedAudio(playlist);
    playlist.activateItem(2);

    // The copy keeps the row's id, which is how updateItem finds the place to write it back.
    PlaylistItem edited = playlist.items()[2];
    edited.isLooping = true;
    // Passing a text is what makes the edit undoable, and that text names the step.
    playlist.updateItem(edited, QStringLiteral("Toggle Loop"));
    EXPECT_EQ(playlist.items()[2], edited);
    EXPECT_EQ(playlist.currentIndex(), 2);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Toggle Loop"));

    edited.fileInfo.width = 1920;  // a refresh from the player: no step
    playlist.updateItem(edited);
    EXPECT_EQ(playlist.items()[2].fileInfo.width, 1920);
    EXPECT_EQ(undo.count(), 1);

    // A new row has an id that the list does not hold. The update is dropped, not appended, and no
    // step is recorded although a text is given.
    PlaylistItem stranger = movieRow("stranger");
    const auto before = playlist.items();
    playlist.updateItem(stranger, QStringLiteral("Rename Clip"));
    EXPECT_EQ(playlist.items(), before);
    EXPECT_EQ(undo.count(), 1);
}

TEST(PlaylistClear, RemovesEverythingAndRecordsAStepOnlyWhenThereWereRows) {
    PlaylistManager playlist;
    QUndoStack undo;
    playlist.setUndoStack(&undo);
    // Gives the empty playlist leftover indices. Clearing has to reset them even though there are
    // no rows to remove and no step to record.
    playlist.setCurrentIndex(3);
    playlist.setSelectedIndex(2);
    playlist.setSelectedIndices({2});
    playlist.clear();
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(playlist.selectedIndices().empty());

    showWithAttachedAudio(playlist);
    playlist.activateItem(1);
    // Created after the rows are set and one is activated, so it counts only what clear() emits:
    // one signal for the whole list, not one per row.
    QSignalSpy itemsChanged(&playlist, &PlaylistManager::itemsChanged);
    playlist.clear();
    EXPECT_TRUE(playlist.items().isEmpty());
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(itemsChanged.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Clear Playlist"));
}

}  // namespace
}  // namespace orvelo
