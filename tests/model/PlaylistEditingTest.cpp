#include "model/PlaylistManager.h"

#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QUndoStack>

namespace orvelo {
namespace {

using test::audioRow;
using test::folderNames;
using test::folderRow;
using test::inFolder;
using test::linkedNames;
using test::movieRow;
using test::names;
using test::stillRow;
using test::webRow;
using test::words;
using Indices = PlaylistManager::IndexSet;

// The undo stack is declared before the playlist that is given its address, so it is destroyed
// after it.
class PlaylistEditing : public testing::Test {
protected:
    void SetUp() override {
        playlist.setUndoStack(&undo);
        // Every path gives the same 100 frames at 25 fps, and the list of paths shows which files
        // were probed and in what order.
        setMetadataProbe([this](const QString& path) {
            probed.append(path);
            VideoFileInfo info;
            info.frameRate = 25;
            info.totalFrames = 100;
            return info;
        });
    }
    // The probe is set outside the fixture and captures this, so it has to be cleared before the
    // fixture goes; otherwise a later call would use a dead object.
    void TearDown() override { setMetadataProbe({}); }

    // The set is written last, so whatever setting the anchor does to the selection, the rows
    // given here are the ones left selected.
    void select(int anchor, Indices selected) {
        playlist.setSelectedIndex(anchor);
        playlist.setSelectedIndices(std::move(selected));
    }

    QUndoStack undo;
    PlaylistManager playlist;
    QStringList probed;
};

TEST_F(PlaylistEditing, NewFoldersAreNumberedByHowManyExist) {
    playlist.setItems({movieRow("m")});
    playlist.activateItem(0);
    playlist.addFolder();
    playlist.addFolder();
    playlist.addFolder();
    EXPECT_EQ(names(playlist), QStringList({"m", "New Folder", "New Folder 2", "New Folder 3"}));
    EXPECT_EQ(undo.count(), 3);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Folder"));
    EXPECT_EQ(playlist.currentIndex(), 0);
    // New folders take neither the current row nor the selection, both of which stay on the movie.
    EXPECT_EQ(playlist.selectedIndices(), Indices{0});

    // Removes "New Folder 2". Two folders are left, so the next is numbered 3 although a "New
    // Folder 3" already exists: the number comes from the count, and names may repeat.
    playlist.removeItem(2);
    playlist.addFolder();
    EXPECT_EQ(playlist.items().last().displayName, QStringLiteral("New Folder 3"));
}

TEST_F(PlaylistEditing, AddingFilesAppendsOneProbedRowPerFile) {
    // An empty list is not an edit and must leave no undo step.
    playlist.addItems({});
    EXPECT_EQ(undo.count(), 0);

    playlist.addItems({QUrl::fromLocalFile("/show/Opening.mov")});
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Clip"));
    playlist.addItems({QUrl::fromLocalFile("/show/a.mov"), QUrl::fromLocalFile("/show/b.wav")});
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Clips"));
    EXPECT_EQ(names(playlist), words("Opening a b"));
    EXPECT_EQ(probed, QStringList({"/show/Opening.mov", "/show/a.mov", "/show/b.wav"}));
    EXPECT_EQ(playlist.items()[1].fileInfo.totalFrames, 100);
    EXPECT_EQ(playlist.currentIndex(), -1);
}

TEST_F(PlaylistEditing, AddingIntoAFolderInsertsAfterItsLastMemberAndShiftsIndices) {
    const auto folder = folderRow("F");
    playlist.setItems({movieRow("m0"), movieRow("m1"), folder, inFolder(movieRow("f3"), folder),
                       inFolder(movieRow("f4"), folder), movieRow("m5"), movieRow("m6")});
    playlist.setCurrentIndex(6);
    select(5, {1, 5});

    // The folder's last member is at index 4, so the two rows go in at 5 and every index from 5 on
    // moves by two: the current row from 6 to 8, the anchor from 5 to 7, and the selection from
    // {1, 5} to {1, 7}.
    playlist.addItems({QUrl::fromLocalFile("/show/x.mov"), QUrl::fromLocalFile("/show/y.mov")}, folder.id);
    EXPECT_EQ(names(playlist), words("m0 m1 F f3 f4 x y m5 m6"));
    EXPECT_EQ(folderNames(playlist), QStringList({"", "", "", "F", "F", "F", "F", "", ""}));
    EXPECT_EQ(playlist.currentIndex(), 8);
    EXPECT_EQ(playlist.selectedIndex(), 7);
    EXPECT_EQ(playlist.selectedIndices(), Indices({1, 7}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Clips"));
}

TEST_F(PlaylistEditing, AddingIntoAnEmptyFolderPutsRowsDirectlyBelowIt) {
    const auto folder = folderRow("F");
    playlist.setItems({movieRow("m0"), folder, movieRow("m2")});
    playlist.addItems({QUrl::fromLocalFile("/show/x.mov")}, folder.id);
    EXPECT_EQ(names(playlist), words("m0 F x m2"));
    EXPECT_EQ(folderNames(playlist), QStringList({"", "", "F", ""}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Clip"));
}

TEST_F(PlaylistEditing, AddingIntoSomethingThatIsNotAFolderDoesNothing) {
    const auto movie = movieRow("m0");
    playlist.setItems({movie});
    // One id belongs to a row that is no folder, the other to no row at all; both are refused in
    // the same way.
    for (const QUuid& target : {movie.id, QUuid::createUuid()}) {
        playlist.addItems({QUrl::fromLocalFile("/show/x.mov")}, target);
    }
    playlist.addItems({}, QUuid::createUuid());
    EXPECT_EQ(names(playlist), words("m0"));
    EXPECT_EQ(undo.count(), 0);
    // The target is checked before the files are probed, so a refused add costs no file reads.
    EXPECT_TRUE(probed.isEmpty());
}

TEST_F(PlaylistEditing, WebPageRowGetsItsDefaults) {
    // The name is trimmed but the address is not, so a maintainer cannot assume that the stored
    // address is free of white space.
    const auto index =
        playlist.addWebPage(QStringLiteral(" https://scores.example.org/live "), QStringLiteral("  Scores\n"));
    ASSERT_EQ(index, 0);
    const PlaylistItem& page = playlist.items()[0];
    EXPECT_EQ(page.kind, PlaylistItemKind::web);
    EXPECT_EQ(page.displayName, QStringLiteral("Scores"));
    EXPECT_EQ(page.webURLString, QStringLiteral(" https://scores.example.org/live "));  // kept as typed
    // The row's url and file name are both built from its own id; the page's real address is kept
    // only as the string above.
    EXPECT_EQ(page.url, PlaylistItem::webRowURL(page.id));
    EXPECT_EQ(page.filename, page.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".orveloweb"));
    EXPECT_TRUE(page.isLooping);
    EXPECT_FALSE(page.autoplayNext);
    EXPECT_EQ(page.fileInfo.format, QStringLiteral("Web Page"));
    EXPECT_EQ(page.fileInfoVersion, page.fileInfo.fileInfoVersion);
    EXPECT_FALSE(page.groupID);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Add Web Page"));
}

TEST_F(PlaylistEditing, WebPageNamesAndPlacement) {
    const auto folder = folderRow("F");
    const auto movie = movieRow("m3");
    playlist.setItems({movieRow("m0"), folder, inFolder(movieRow("f2"), folder), movie});
    playlist.setCurrentIndex(3);
    select(3, {0, 3});

    // An empty address is refused with no index and no undo step.
    EXPECT_EQ(playlist.addWebPage(QString()), std::nullopt);
    EXPECT_EQ(undo.count(), 0);

    // A name of white space counts as none, and the host of the address takes its place. The page
    // goes in at 3, after the folder's only member, so the current row, the anchor and the
    // selected 3 all move to 4.
    EXPECT_EQ(playlist.addWebPage(QStringLiteral("https://a.example.org/x"), QStringLiteral("   "), folder.id), 3);
    EXPECT_EQ(names(playlist), words("m0 F f2 a.example.org m3"));
    EXPECT_EQ(folderNames(playlist)[3], QStringLiteral("F"));
    EXPECT_EQ(playlist.currentIndex(), 4);
    EXPECT_EQ(playlist.selectedIndex(), 4);
    EXPECT_EQ(playlist.selectedIndices(), Indices({0, 4}));

    // A folder id that names a movie row: the page goes to the end, outside folders.
    EXPECT_EQ(playlist.addWebPage(QStringLiteral("scoreboard"), std::nullopt, movie.id), 5);
    // This address has no host to take a name from, so the whole text serves as the name.
    EXPECT_EQ(playlist.items()[5].displayName, QStringLiteral("scoreboard"));
    EXPECT_FALSE(playlist.items()[5].groupID);
    EXPECT_EQ(undo.count(), 2);
    // White space is an address too.
    EXPECT_EQ(playlist.addWebPage(QStringLiteral(" ")), 6);
}

// One removal from seven rows, r0 to r6, with the state before and after it; -1 stands for no
// current row.
struct RemovalCase {
    const char* what;
    int remove;
    int current;
    int anchor;
    Indices selected;
    const char* rowsAfter;
    int currentAfter;
    int anchorAfter;
    Indices selectedAfter;
};

// Selected indices below the removed row stay and those above it drop by one: removing 2 from {2,
// 4} leaves {3}. When the only selected row goes, the row that takes its index is selected, or the
// new last row if there is none. Removing the current row leaves no current row, and an index past
// the end changes nothing.
TEST_F(PlaylistEditing, RemovingARowReanchorsTheCurrentRowAndTheSelection) {
    const std::vector<RemovalCase> cases = {
        {"the current row", 3, 3, 3, {3}, "r0 r1 r2 r4 r5 r6", -1, 3, {3}},
        {"a row above the current row", 1, 4, 4, {4}, "r0 r2 r3 r4 r5 r6", 3, 3, {3}},
        {"a row below the current row", 5, 4, 4, {4}, "r0 r1 r2 r3 r4 r6", 4, 4, {4}},
        {"the only selected row", 2, -1, 2, {2}, "r0 r1 r3 r4 r5 r6", -1, 2, {2}},
        {"the last row as only selection", 6, -1, 6, {6}, "r0 r1 r2 r3 r4 r5", -1, 5, {5}},
        {"a row above a selection", 2, -1, 5, {5, 6}, "r0 r1 r3 r4 r5 r6", -1, 5, {4, 5}},
        {"the anchor of a selection", 2, -1, 2, {2, 4}, "r0 r1 r3 r4 r5 r6", -1, 3, {3}},
        {"no such row", 9, 1, 1, {1}, "r0 r1 r2 r3 r4 r5 r6", 1, 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case keeps indices from carrying over. It is given no undo stack,
        // so removal has to work without one.
        PlaylistManager rows;
        QList<PlaylistItem> items;
        for (int i = 0; i < 7; ++i) items.append(movieRow(QStringLiteral("r%1").arg(i)));
        rows.setItems(items);
        rows.setCurrentIndex(c.current);
        rows.setSelectedIndex(c.anchor);
        rows.setSelectedIndices(c.selected);
        rows.removeItem(c.remove);
        EXPECT_EQ(names(rows), words(c.rowsAfter));
        EXPECT_EQ(rows.currentIndex(), c.currentAfter);
        EXPECT_EQ(rows.selectedIndex(), c.anchorAfter);
        EXPECT_EQ(rows.selectedIndices(), c.selectedAfter);
    }
}

TEST_F(PlaylistEditing, RemovingTheLastRemainingRowLeavesNothingSelected) {
    playlist.setItems({movieRow("m")});
    // Makes the row both current and selected, so that the checks below show both being cleared.
    playlist.activateItem(0);
    playlist.removeItem(0);
    EXPECT_TRUE(playlist.items().isEmpty());
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(playlist.selectedIndices().empty());
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Clip"));
}

// The audio stays at its place and in its folder; only its link to the still is dropped.
TEST_F(PlaylistEditing, RemovingAStillFreesItsAudioInPlace) {
    const auto folder = folderRow("F");
    playlist.setItems({folder, inFolder(stillRow("s"), folder), inFolder(audioRow("a", true), folder), movieRow("m")});
    playlist.removeItem(1);
    EXPECT_EQ(names(playlist), words("F a m"));
    EXPECT_TRUE(linkedNames(playlist).isEmpty());
    EXPECT_EQ(folderNames(playlist), QStringList({"", "F", ""}));
    EXPECT_EQ(playlist.nextClipIndex(0), 1);  // the audio now plays on its own
}

TEST_F(PlaylistEditing, RemovingAttachedAudioLeavesTheStill) {
    playlist.setItems({stillRow("s"), audioRow("a", true), movieRow("m")});
    playlist.removeItem(1);
    EXPECT_EQ(names(playlist), words("s m"));
    EXPECT_TRUE(playlist.items()[0].isStillItem());
    // With the attached audio gone, the movie directly follows the still.
    EXPECT_EQ(playlist.nextClipIndex(0), 1);
}

TEST_F(PlaylistEditing, RemovingAFolderTakesItsMembersInOneStep) {
    const auto folder = folderRow("F");
    playlist.setItems({movieRow("m0"), folder, inFolder(movieRow("f2"), folder), inFolder(stillRow("f3"), folder),
                       movieRow("m4"), movieRow("m5")});
    playlist.activateItem(5);
    // Moves the selection to the folder while row 5 stays current, so the two can be followed
    // separately.
    select(1, {1});
    playlist.removeItem(1);
    EXPECT_EQ(names(playlist), words("m0 m4 m5"));
    // Three rows above it went, the folder and its two members, so 5 becomes 2.
    EXPECT_EQ(playlist.currentIndex(), 2);  // found again by id
    EXPECT_EQ(playlist.selectedIndex(), 1);
    EXPECT_EQ(playlist.selectedIndices(), Indices{1});
    // One undo step covers the folder and its members, so a single undo has all three rows to
    // bring back.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Folder"));
}

TEST_F(PlaylistEditing, RemovingTheSelectionIncludesMembersOfSelectedFolders) {
    const auto folder = folderRow("F");
    playlist.setItems({movieRow("m0"), folder, inFolder(movieRow("f2"), folder), inFolder(stillRow("f3"), folder),
                       movieRow("m4"), movieRow("m5")});
    playlist.activateItem(2);
    select(4, {1, 4});
    // Only 1 and 4 are selected; 2 and 3 come along as members of the folder at 1. The returned
    // indices are those from before the removal, in ascending order.
    EXPECT_EQ(playlist.removeSelectedItems(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(names(playlist), words("m0 m5"));
    // The current row was never selected itself, but it went with its folder, so no row is
    // current.
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Clips"));

    // Two rows are left, so 7 names none and is ignored; with one row really removed, the undo
    // text is singular.
    select(0, {0, 7});
    EXPECT_EQ(playlist.removeSelectedItems(), QList<int>({0}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Clip"));
    playlist.setSelectedIndices({});
    EXPECT_TRUE(playlist.removeSelectedItems().isEmpty());
    // The removal with nothing selected added no step.
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(PlaylistEditing, RemovingAStillAndItsAudioTogetherKeepsNoStaleLink) {
    playlist.setItems({stillRow("s"), audioRow("a", true), stillRow("t"), audioRow("b", true)});
    // Leaves out only b, which ends up as the first row with no still above it, so its link has to
    // go in the same edit.
    select(0, {0, 1, 2});
    playlist.removeSelectedItems();
    EXPECT_EQ(names(playlist), words("b"));
    EXPECT_TRUE(linkedNames(playlist).isEmpty());  // b lost its still
}

TEST_F(PlaylistEditing, SanitizeWithoutParentsChecksOnlyPositions) {
    const auto folder = folderRow("F");
    playlist.setItems({audioRow("top", true), movieRow("m"), audioRow("underMovie", true), webRow("w"),
                       audioRow("underWeb", true), folder, inFolder(stillRow("s"), folder), audioRow("kept", true)});
    // With no earlier parents to compare, a link holds if the audio's position allows it. It is
    // dropped at the top of the list and under a movie or a web page, and kept under a still.
    playlist.sanitizeAttachedLinks(std::nullopt);
    EXPECT_EQ(linkedNames(playlist), words("kept"));
    EXPECT_EQ(folderNames(playlist).last(), QStringLiteral("F"));  // follows its still into the folder
}

TEST_F(PlaylistEditing, SanitizeWithParentsDropsLinksThatNowSitUnderAnotherStill) {
    playlist.setItems({stillRow("s"), audioRow("a", true), stillRow("t"), audioRow("b", true)});
    // Has to be taken before the rows move, because it records which still each linked audio
    // belongs to at that moment.
    const auto parents = playlist.snapshotAttachParents();
    EXPECT_EQ(parents.size(), 2);
    auto rows = playlist.items();
    // Each audio still sits directly below a still, so a check of positions alone would keep both
    // links; only the snapshot shows that the stills were exchanged.
    rows.swapItemsAt(0, 2);  // a now sits under t, b under s
    playlist.setItems(rows);
    playlist.sanitizeAttachedLinks(parents);
    EXPECT_TRUE(linkedNames(playlist).isEmpty());
}

}  // namespace
}  // namespace orvelo
