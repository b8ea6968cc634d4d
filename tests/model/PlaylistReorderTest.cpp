/*
 * Checks what PlaylistManager's moves do to row order, folder membership, audio links, the undo
 * stack, the selection and the log. Rows are built from layout() specs and read back as name
 * lists, so an expected outcome fits in one short string. A numeric target is a gap in the list as
 * it stood before the move: with four rows, 0 is the top and 4 the end. A folder id as target
 * sends the rows to the end of that folder's run instead. Both tables give each case its own
 * playlist and undo stack.
 */
#include "model/PlaylistManager.h"

#include "log/Log.h"

#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QUndoStack>

#include <functional>
#include <vector>

namespace orvelo {
namespace {

using test::folderNames;
using test::layout;
using test::linkedNames;
using test::names;
using test::words;
using Indices = PlaylistManager::IndexSet;

// Folder of each row, "-" outside every folder.
QStringList folderColumn(const PlaylistManager& playlist) {
    QStringList column = folderNames(playlist);
    for (QString& name : column) {
        // words() drops empty parts, so an empty folder name could not be written in an expected
        // string and the column would shift; the dash keeps one word per row.
        if (name.isEmpty()) name = QStringLiteral("-");
    }
    return column;
}

// One move on one starting list with its expected outcome. The name and folder columns hold one
// word per row in the same order, so the third word of both describes the third row.
struct ReorderCase {
    const char* what;
    QList<PlaylistItem> rows;
    std::function<void(PlaylistManager&)> move;
    const char* namesAfter;
    const char* foldersAfter;
    const char* linkedAfter;
    // False for a move that leaves the list as it was: it must not push an undo step.
    bool recordsStep;
};

TEST(PlaylistReorder, RowsStillsWithAudioAndFoldersLandWhereDropped) {
    // Rows 0 to 3 are A, S, a, B, with a attached to S. Moving row 1 therefore takes row 2 along,
    // while moving row 2 alone, or putting B into gap 2 between them, breaks the link.
    const auto stillWithAudio = [] { return layout({"m:A", "s:S", "a+:a", "m:B"}); };
    // F's run is rows 2 to 4. Gap 4 lies inside it and gap 5 directly below it, so dropping F on
    // either changes nothing.
    const auto folderOfTwo = [] { return layout({"m:m0", "m:m1", "F:F", "m:f3@F", "m:f4@F", "m:m5"}); };
    // Expanded folder G at 6 with members 7, 8, 9, and folder F with its members above it.
    const auto twoFolders = [] {
        // F's run (rows 1 to 3) dropped into gap 7, 8 or 9 would split G's run, so it slides down
        // to gap 10, below g9; the four cases for 7 to 10 share one result.
        return layout({"m:A", "F:F", "m:f2@F", "m:f3@F", "m:B", "m:C", "F:G", "m:g7@G", "m:g8@G", "m:g9@G"});
    };
    const auto foldersThenOutside = [] { return layout({"F:F", "m:f1@F", "F:G", "m:g3@G", "m:g4@G", "m:Z"}); };
    // The inner lambda captures by copy because it runs after from and to of this call are gone.
    const auto moveOne = [](int from, int to) { return [=](PlaylistManager& p) { p.moveItem({from}, to); }; };
    const auto moveMany = [](Indices from, int to) { return [=](PlaylistManager& p) { p.moveItems(from, to); }; };

    // A dropped row takes its folder from the gap. Between two members or directly below an
    // expanded folder row it joins: m0 from 0 to 4 lands between f3 and f4 and belongs to F. Below
    // the last member it stays outside, so f3 from 3 to 5 leaves F. A collapsed folder hides its
    // members, so the gap directly below its row means below the whole run: rows 3 and 4 sent to 1
    // land after f1. In a multi source, folder rows and indices outside the list are skipped; {2,
    // 17, -1} leaves nothing to move.
    const std::vector<ReorderCase> cases = {
        {"still and audio move together", stillWithAudio(), moveOne(1, 4), "A B S a", "- - - -", "a", true},
        {"still and audio to the top", stillWithAudio(), moveOne(1, 0), "S a A B", "- - - -", "a", true},
        {"still onto its own audio", stillWithAudio(), moveOne(1, 2), "A S a B", "- - - -", "a", false},
        {"still directly below its audio", stillWithAudio(), moveOne(1, 3), "A S a B", "- - - -", "a", false},
        {"audio alone loses its link", stillWithAudio(), moveOne(2, 0), "a A S B", "- - - -", "", true},
        {"a row between still and audio", stillWithAudio(), moveOne(3, 2), "A S B a", "- - - -", "", true},
        {"folder to the top", folderOfTwo(), moveOne(2, 0), "F f3 f4 m0 m1 m5", "- F F - - -", "", true},
        {"folder to the end", folderOfTwo(), moveOne(2, 6), "m0 m1 m5 F f3 f4", "- - - - F F", "", true},
        {"folder into its own run", folderOfTwo(), moveOne(2, 4), "m0 m1 F f3 f4 m5", "- - - F F -", "", false},
        {"folder below its own run", folderOfTwo(), moveOne(2, 5), "m0 m1 F f3 f4 m5", "- - - F F -", "", false},
        {"folder onto another folder row's members", twoFolders(), moveOne(1, 7), "A B C G g7 g8 g9 F f2 f3",
         "- - - - G G G - F F", "", true},
        {"folder between two members", twoFolders(), moveOne(1, 8), "A B C G g7 g8 g9 F f2 f3", "- - - - G G G - F F",
         "", true},
        {"folder above the last member", twoFolders(), moveOne(1, 9), "A B C G g7 g8 g9 F f2 f3", "- - - - G G G - F F",
         "", true},
        {"folder below the other run", twoFolders(), moveOne(1, 10), "A B C G g7 g8 g9 F f2 f3", "- - - - G G G - F F",
         "", true},
        {"folder above a last member with an outside row below", foldersThenOutside(), moveOne(0, 4), "G g3 g4 F f1 Z",
         "- G G - F -", "", true},
        {"row into a folder's run", folderOfTwo(), moveOne(0, 4), "m1 F f3 m0 f4 m5", "- - F F F -", "", true},
        {"row directly below an expanded folder row", folderOfTwo(), moveOne(5, 3), "m0 m1 F m5 f3 f4", "- - - F F F",
         "", true},
        {"member out below its folder's last member", folderOfTwo(), moveOne(3, 5), "m0 m1 F f4 f3 m5", "- - - F - -",
         "", true},
        {"rows directly below an expanded folder row", layout({"F:F", "m:f1@F", "m:m2", "m:m3", "m:m4"}),
         moveMany({3, 4}, 1), "F m3 m4 f1 m2", "- F F F -", "", true},
        {"rows below a last member with another folder next",
         layout({"F:F", "m:f1@F", "m:f2@F", "F:G", "m:g4@G", "m:g5@G", "m:m6"}), moveMany({4, 5}, 3),
         "F f1 f2 g4 g5 G m6", "- F F - - - -", "", true},
        {"rows below a collapsed folder row go past its hidden members",
         layout({"Fc:F", "m:f1@F", "m:m2", "m:m3", "m:m4"}), moveMany({3, 4}, 1), "F f1 m3 m4 m2", "- F - - -", "",
         true},
        {"a row below a collapsed folder row goes past its hidden members", layout({"m:m0", "Fc:F", "m:f2@F"}),
         moveOne(0, 2), "F f2 m0", "- F -", "", true},
        {"several rows keep each still's audio", layout({"m:A", "s:S", "a+:a", "m:B", "m:C"}), moveMany({1, 4}, 0),
         "S a C A B", "- - - - -", "a", true},
        {"a folder row in a multi source is ignored", folderOfTwo(), moveMany({2, 5}, 0), "m5 m0 m1 F f3 f4",
         "- - - - F F", "", true},
        {"nothing movable", folderOfTwo(), moveMany({2, 17, -1}, 0), "m0 m1 F f3 f4 m5", "- - - F F -", "", false},
        {"no such row", folderOfTwo(), moveOne(9, 0), "m0 m1 F f3 f4 m5", "- - - F F -", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistManager playlist;
        QUndoStack undo;
        playlist.setUndoStack(&undo);
        // setItems() pushes no undo step although the stack is already set, so the count below is
        // the move's alone.
        playlist.setItems(c.rows);
        c.move(playlist);
        EXPECT_EQ(names(playlist), words(c.namesAfter));
        EXPECT_EQ(folderColumn(playlist), words(c.foldersAfter));
        EXPECT_EQ(linkedNames(playlist), words(c.linkedAfter));
        EXPECT_EQ(undo.count(), c.recordsStep ? 1 : 0);
        if (c.recordsStep) {
            EXPECT_EQ(undo.undoText(), QStringLiteral("Reorder Playlist"));
        }
        EXPECT_FALSE(playlist.isReordering());
    }
}

TEST(PlaylistReorder, FolderDropOnlyEverMovesForwardPastARunThatIsNotWhole) {
    // x belongs to G but stands above it, as a foreign document may leave it.
    PlaylistManager playlist;
    QList<PlaylistItem> rows = layout({"F:F", "m:f1@F", "m:x", "F:G", "m:m4"});
    rows[2].groupID = rows[3].id;
    playlist.setItems(rows);
    // Gap 4 is directly below G. G's only member is x at row 2, and sliding to below that row
    // would carry the drop upwards; it stays at 4 and F's run lands under G.
    playlist.moveItem({0}, 4);
    EXPECT_EQ(names(playlist), words("x G F f1 m4"));
}

TEST(PlaylistReorder, AttachedAudioTakesItsStillsNewFolder) {
    PlaylistManager playlist;
    playlist.setItems(layout({"s:S", "a+:a", "F:F", "m:f3@F", "m:f4@F"}));
    // Gap 4 lies between f3 and f4, so S joins F, and a must get the same folder or the pair would
    // be split across F's border.
    playlist.moveItem({0}, 4);
    EXPECT_EQ(names(playlist), words("F f3 S a f4"));
    EXPECT_EQ(folderColumn(playlist), words("- F F F F"));
    EXPECT_EQ(linkedNames(playlist), words("a"));
}

TEST(PlaylistReorder, CurrentRowAnchorAndSelectionFollowTheirRows) {
    PlaylistManager playlist;
    playlist.setItems(layout({"m:r0", "m:r1", "m:r2", "m:r3", "m:r4", "m:r5"}));
    playlist.activateItem(2);
    playlist.setSelectedIndices({2, 5});
    playlist.setSelectedIndex(5);
    // r2 goes from row 2 to the end. Current row and selection follow the rows, not the numbers:
    // r2 is now 5 and the anchor r5 has slid up to 4.
    playlist.moveItem({2}, 6);
    EXPECT_EQ(names(playlist), words("r0 r1 r3 r4 r5 r2"));
    EXPECT_EQ(playlist.currentIndex(), 5);
    EXPECT_EQ(playlist.selectedIndex(), 4);
    EXPECT_EQ(playlist.selectedIndices(), Indices({4, 5}));

    playlist.moveItems({4, 5}, 0);
    EXPECT_EQ(names(playlist), words("r5 r2 r0 r1 r3 r4"));
    EXPECT_EQ(playlist.currentIndex(), 1);
    EXPECT_EQ(playlist.selectedIndex(), 0);
    EXPECT_EQ(playlist.selectedIndices(), Indices({0, 1}));
}

TEST(PlaylistReorder, IsReorderingSpansTheMoveAndEndsCleared) {
    PlaylistManager playlist;
    playlist.setItems(layout({"m:r0", "m:r1", "m:r2"}));
    std::vector<bool> seenWhileRowsChanged;
    // Connected after setItems() so that only the move's signals are recorded.
    QObject::connect(&playlist, &PlaylistManager::itemsChanged,
                     [&] { seenWhileRowsChanged.push_back(playlist.isReordering()); });
    playlist.moveItem({0}, 3);
    ASSERT_FALSE(seenWhileRowsChanged.empty());
    for (const bool reordering : seenWhileRowsChanged) EXPECT_TRUE(reordering);
    EXPECT_FALSE(playlist.isReordering());
}

TEST(PlaylistReorder, WritesItsLogLines) {
    PlaylistManager playlist;
    playlist.setItems(layout({"m:A", "s:S", "a+:a", "m:B", "F:F", "m:f@F"}));
    log::Recorder recorder;

    playlist.moveItem({3}, 0);  // [B, A, S, a, F, f]
    playlist.activateItem(0);
    playlist.moveItems({1, 2}, 6);                          // S brings its audio: [B, F, f, A, S, a]
    playlist.moveItems({0, 3, 4}, playlist.items()[1].id);  // [F, f, B, A, S, a]
    playlist.moveItem({4}, 5);                              // still below its own audio: nothing moves
    playlist.moveItem({2}, 0);
    // A multi source is logged after attached audio is added, so {1, 2} reads 1,2,3 and {0, 3, 4}
    // counts 4 clips. The index 2 given for B.mov is its place before the last move.
    EXPECT_EQ(recorder.linesTagged("[PLAYLIST-REORDER]"), std::vector<std::string>({
                                                              "[PLAYLIST-REORDER] Starting reorder from 3 to 0",
                                                              "[PLAYLIST-REORDER] Currently playing: nil at index -1",
                                                              "[PLAYLIST-REORDER] Multi reorder 1,2,3 -> 6",
                                                              "[PLAYLIST-REORDER] Move 4 clip(s) into folder 'F'",
                                                              "[PLAYLIST-REORDER] Starting reorder from 4 to 5",
                                                              "[PLAYLIST-REORDER] Starting reorder from 2 to 0",
                                                              "[PLAYLIST-REORDER] Currently playing: B.mov at index 2",
                                                          }));
}

TEST(PlaylistMoveToFolder, RowsJoinTheEndOfTheFoldersRun) {
    struct Case {
        const char* what;
        Indices source;
        const char* namesAfter;
        const char* foldersAfter;
        const char* linkedAfter;
        bool recordsStep;
    };
    // [m0, F, f2, f3, s4, a5 (attached), m6, G]
    const std::vector<Case> cases = {
        {"rows from outside", {0, 6}, "F f2 f3 m0 m6 s4 a5 G", "- F F F F - - -", "a5", true},
        {"members to the end of their own run", {2}, "m0 F f3 f2 s4 a5 m6 G", "- - F F - - - -", "a5", true},
        {"a still brings its audio", {4}, "m0 F f2 f3 s4 a5 m6 G", "- - F F F F - -", "a5", true},
        {"folder rows in the source are ignored", {1, 7, 6}, "m0 F f2 f3 m6 s4 a5 G", "- - F F F - - -", "a5", true},
        {"only folder rows", {1, 7}, "m0 F f2 f3 s4 a5 m6 G", "- - F F - - - -", "a5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylistManager playlist;
        QUndoStack undo;
        playlist.setUndoStack(&undo);
        playlist.setItems(layout({"m:m0", "F:F", "m:f2@F", "m:f3@F", "s:s4", "a+:a5", "m:m6", "F:G"}));
        playlist.moveItems(c.source, playlist.items()[1].id);
        EXPECT_EQ(names(playlist), words(c.namesAfter));
        EXPECT_EQ(folderColumn(playlist), words(c.foldersAfter));
        EXPECT_EQ(linkedNames(playlist), words(c.linkedAfter));
        EXPECT_EQ(undo.count(), c.recordsStep ? 1 : 0);
        if (c.recordsStep) {
            EXPECT_EQ(undo.undoText(), QStringLiteral("Move to Folder"));
        }
    }
}

TEST(PlaylistMoveToFolder, SomethingThatIsNotAFolderIsRefused) {
    PlaylistManager playlist;
    QUndoStack undo;
    playlist.setUndoStack(&undo);
    playlist.setItems(layout({"m:m0", "m:m1"}));
    // Row 1 exists but is a clip; the random id in the next call names no row at all.
    playlist.moveItems({0}, playlist.items()[1].id);
    playlist.moveItems({0}, QUuid::createUuid());
    EXPECT_EQ(names(playlist), words("m0 m1"));
    EXPECT_EQ(undo.count(), 0);
}

}  // namespace
}  // namespace orvelo
