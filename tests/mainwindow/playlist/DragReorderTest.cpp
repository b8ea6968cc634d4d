// Reordering by drag: the geometry from the rows' middles, handle and body drags through the
// controller with their log lines and model calls, the playing-row refusal, the folder band,
// and a drop below a collapsed folder keeping every membership across save and reopen.

#include "ColumnWorld.h"
#include "log/Log.h"
#include "mainwindow/playlist/DragGeometry.h"
#include "mainwindow/playlist/PlaylistDragController.h"
#include "model/ProjectManager.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace orvelo;

namespace {

TEST(DragGeometry, InsertIndexHalfHeightAndLineFollowTheLaidOutMiddles) {
    const RowMidYs rows{{0, 20}, {1, 60}, {2, 100}, {3, 140}};
    // Half the distance between neighbouring middles: they are 40 apart, so 20. With fewer than
    // two rows there is no distance to measure and 30 is used.
    EXPECT_EQ(rowApproxHalfHeight(rows), 20);
    EXPECT_EQ(rowApproxHalfHeight({{0, 20}}), 30) << "fewer than two rows";
    EXPECT_EQ(rowApproxHalfHeight({}), 30);

    struct Case {
        double cursorY;
        int insertAt;
        std::optional<double> lineY;
    };
    // The slot is that of the first row whose middle lies below the cursor, and a cursor exactly
    // on a middle already counts as past it: 19 gives 0, 20 gives 1. The line sits half a row
    // above that row's middle, 60 − 20 = 40 for slot 1. After the last row it is half a row below,
    // 140 + 20 = 160.
    const Case cases[] = {
        {-50, 0, 0}, {19, 0, 0}, {20, 1, 40}, {59, 1, 40}, {99, 2, 80}, {139, 3, 120}, {140, 4, 160}, {900, 4, 160},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(computeInsertIndex(rows, 4, c.cursorY), c.insertAt) << c.cursorY;
        EXPECT_EQ(insertionLineY(rows, 4, c.insertAt), c.lineY) << c.cursorY;
    }
    EXPECT_EQ(computeInsertIndex({}, 0, 10), 0) << "empty playlist";
    EXPECT_EQ(insertionLineY({}, 0, 0), std::nullopt);

    // Rows 2 and 3 are hidden members of the collapsed folder at 1.
    const RowMidYs hidden{{0, 20}, {1, 60}, {4, 100}};
    // 80 is past the folder's middle at 60, and the next laid-out row is 4 at 100. The slot is
    // therefore 4, not 2, which would fall between the folder and its hidden members.
    EXPECT_EQ(computeInsertIndex(hidden, 5, 80), 4);
    EXPECT_EQ(insertionLineY(hidden, 5, 4), 80) << "past the hidden members, below the folder row";
    EXPECT_EQ(insertionLineY(hidden, 5, 2), std::nullopt) << "a hidden row's own slot";
}

TEST(DragGeometry, RowUnderCursorAndNoOpDrops) {
    const RowMidYs rows{{0, 20}, {1, 60}, {2, 100}};
    struct Case {
        double y;
        std::optional<int> row;
    };
    // Each row reaches 20 to either side of its middle, so 120 is still row 2, while 121 and -1
    // are outside the list and give no row.
    for (const Case& c :
         {Case{20, 0}, Case{39, 0}, Case{41, 1}, Case{120, 2}, Case{121, std::nullopt}, Case{-1, std::nullopt}}) {
        EXPECT_EQ(rowIndexAtCursorY(rows, c.y), c.row) << c.y;
    }
    struct NoOp {
        std::vector<int> rows;
        int insertAt;
        bool noOp;
    };
    // An unbroken run stays where it is for the slot at its start and the slot just after its end:
    // 2 and 5 for rows 2 to 4, while 1 and 6 move it. Rows with a gap between them are different:
    // dropping 2 and 4 at 2 or 3 pulls them together, so it is a real move. No rows at all is a
    // no-op.
    const NoOp noOps[] = {
        {{}, 3, true},         {{2, 3, 4}, 1, false}, {{2, 3, 4}, 2, true}, {{2, 3, 4}, 5, true},
        {{2, 3, 4}, 6, false}, {{2, 4}, 3, false},    {{2, 4}, 2, false},
    };
    for (const NoOp& c : noOps) EXPECT_EQ(isNoOpMultiTarget(c.rows, c.insertAt), c.noOp) << c.insertAt;
}

// Stands in for the widgets: it writes the row middles into the view state and passes cursor
// positions straight to the controller.
class DragReorder : public testing::Test {
protected:
    // Rows 0 A, 1 folder F, 2 B in F, 3 C, 4 D, 5 E, laid out 40 apart.
    void fill(bool collapsed = false) {
        // Kept in the fixture because b needs its id here and the tests later compare memberships
        // with it.
        folder = world.folder("F", collapsed);
        PlaylistItem b = world.clip("B.mov");
        b.groupID = folder.id;
        world.playlist.setItems(
            {world.clip("A.mov"), folder, b, world.clip("C.mov"), world.clip("D.mov"), world.clip("E.mov")});
        // Has to follow setItems, since the layout reads the new rows and asks which are hidden.
        layOut();
    }
    // Only fill() calls this, so after a drop the middles stay those of the earlier order. With
    // equal spacing and no hidden rows they are still right for the new one.
    void layOut() {
        RowMidYs midYs;
        double y = 20;
        for (int i = 0; i < world.playlist.items().size(); ++i) {
            // A hidden row gets no entry and takes no space: with the folder collapsed, C moves up
            // from 140 to 100 but keeps its index 3.
            if (world.playlist.isRowHidden(i)) continue;
            midYs.insert(i, y);
            y += 40;
        }
        world.state.setRowMidYs(midYs);
    }
    static RowDragValue at(double y) { return RowDragValue{{10, 0}, {10, y}}; }
    QStringList names() const {
        QStringList out;
        for (const PlaylistItem& row : world.playlist.items()) out << row.displayName;
        return out;
    }
    // Source, target and cursor must all be cleared together, whether the drag ended in a move, in
    // a no-op or was refused at its start.
    void expectIdle() const {
        EXPECT_FALSE(world.state.dragSourceIndex());
        EXPECT_TRUE(world.state.dragSourceIndices().empty());
        EXPECT_FALSE(world.state.dropInsertIndex());
        EXPECT_FALSE(world.state.dropTargetFolderIndex());
        EXPECT_FALSE(world.state.dragCursorY());
    }

    // Must stay above the controller: members are built in order of declaration, and the
    // controller's initializer calls world.services().
    test::ColumnWorld world;
    PlaylistDragController drag{world.services()};
    PlaylistItem folder = PlaylistItem::folderNamed("unset");
};

TEST_F(DragReorder, HandleDragMovesOneRowAndSkipsADropWhereItStands) {
    fill();
    log::Recorder recorder;
    drag.handleDragChanged(4, at(150));  // over D's own slot (middle 180 is below)
    EXPECT_EQ(world.state.dragSourceIndex(), 4);
    EXPECT_FALSE(world.state.dropInsertIndex()) << "no line where the row would stay";
    // 190 is past D's middle at 180, so the slot is 5, one after the dragged row. Taking row 4 out
    // and putting it back there changes nothing.
    drag.handleDragEnded(4, at(190));
    EXPECT_EQ(names(), QStringList({"A", "F", "B", "C", "D", "E"}));
    EXPECT_TRUE(recorder.contains("[DRAG] start row=4"));
    EXPECT_TRUE(recorder.contains("[DRAG] drop is no-op: source=4 insertAt=5"));
    EXPECT_FALSE(world.project.hasUnsavedChanges());
    expectIdle();

    // The dragged row is made the current one, so that the index has something to follow.
    world.playlist.setCurrentIndex(4);
    drag.handleDragChanged(4, at(10));
    EXPECT_EQ(world.state.dropInsertIndex(), 0);
    EXPECT_EQ(drag.insertionLineY(), 0);
    drag.handleDragEnded(4, at(10));
    EXPECT_EQ(names(), QStringList({"D", "A", "F", "B", "C", "E"}));
    EXPECT_TRUE(recorder.contains("[DRAG] reorder 4 → insertAt 0"));
    EXPECT_EQ(world.playlist.currentIndex(), 0) << "the current index follows its row";
    EXPECT_EQ(world.undoStack.undoText(), "Reorder Playlist");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    // One call after two drags: the no-op drop did not reach the transport.
    EXPECT_EQ(world.transportCalls, QStringList({"refresh"}));
    expectIdle();
}

TEST_F(DragReorder, BodyDragMovesTheSelectionIntoFoldersAndAcrossThem) {
    fill();
    // Folder, C and E are selected; the body drag below takes only the two clips.
    world.playlist.setSelectedIndices({1, 3, 5});
    log::Recorder recorder;
    drag.handleRowDragChanged(3, at(100));
    EXPECT_EQ(world.state.dragSourceIndices(), std::vector<int>({3, 5})) << "the folder moves by its handle only";
    EXPECT_TRUE(recorder.contains("[DRAG] body start rows=[3, 5]"));

    // The band reaches 0.6 of the half height to each side of the folder's middle, 60 ± 12, so
    // from 48 to 72 with the edge included. One step further, at 73, the drop becomes an insertion
    // before row 2.
    drag.handleRowDragChanged(3, at(60 + 0.6 * 20));
    EXPECT_EQ(world.state.dropTargetFolderIndex(), 1) << "inside the folder band";
    EXPECT_FALSE(world.state.dropInsertIndex());
    drag.handleRowDragChanged(3, at(60 + 0.6 * 20 + 1));
    EXPECT_FALSE(world.state.dropTargetFolderIndex()) << "just outside it rows go below the folder";
    EXPECT_EQ(world.state.dropInsertIndex(), 2);
    drag.handleRowDragChanged(3, at(58));
    // Both clips go behind the folder's last member, B, and keep their order, though D stood
    // between them.
    drag.handleRowDragEnded(at(58));
    EXPECT_TRUE(recorder.contains("[DRAG] body drop INTO folder at 1"));
    EXPECT_EQ(names(), QStringList({"A", "F", "B", "C", "E", "D"}));
    EXPECT_EQ(world.playlist.items()[3].groupID, folder.id);
    EXPECT_EQ(world.playlist.items()[4].groupID, folder.id);
    EXPECT_EQ(world.undoStack.undoText(), "Move to Folder");
    expectIdle();

    // Out of the folder again, to the top: they leave it.
    world.playlist.setSelectedIndices({3, 4});
    // Row 4 is part of the selection, so both selected rows move, and 5 lies above the first
    // middle, which gives slot 0.
    drag.handleRowDragChanged(4, at(5));
    drag.handleRowDragEnded(at(5));
    EXPECT_TRUE(recorder.contains("[DRAG] body reorder [3, 4] → insertAt 0"));
    EXPECT_EQ(names(), QStringList({"C", "E", "A", "F", "B", "D"}));
    EXPECT_FALSE(world.playlist.items()[0].groupID);
    EXPECT_EQ(world.undoStack.undoText(), "Reorder Playlist");
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "refresh"}));

    // A contiguous run dropped inside itself: nothing.
    world.playlist.setSelectedIndices({0, 1});
    // 70 lies between the middles 60 and 100, so the slot is 2, just after the run of rows 0 and
    // 1.
    drag.handleRowDragChanged(0, at(70));
    EXPECT_FALSE(world.state.dropInsertIndex());
    drag.handleRowDragEnded(at(70));
    EXPECT_TRUE(recorder.contains("[DRAG] body drop is no-op: insertAt=2"));
    EXPECT_EQ(names(), QStringList({"C", "E", "A", "F", "B", "D"}));
}

TEST_F(DragReorder, BodyDragOnAnUnselectedRowSelectsItAloneAndThePlayingRowStays) {
    fill();
    world.playlist.setSelectedIndices({3, 4});
    // 30 gives slot 1, just below row 0, so the drop moves nothing and only the selection changes.
    drag.handleRowDragChanged(0, at(30));
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0}));
    EXPECT_EQ(world.state.dragSourceIndices(), std::vector<int>({0}));
    drag.handleRowDragEnded(at(30));

    const std::string movie = test::ColumnWorld::twoSecondMovie();
    ASSERT_FALSE(movie.empty());
    ASSERT_TRUE(world.player.loadVideoFile(QString::fromStdString(movie)));
    // Loading, playing and pausing finish later, through the event loop, so each step waits for
    // the state before the next one relies on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.isFileLoaded(); }, 10000));
    // The movie was loaded directly and not through a row, so this index is what ties it to row 3.
    world.playlist.setCurrentIndex(3);
    ASSERT_TRUE(world.player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.playbackState().isPlaying; }, 5000));
    // The refused drag must leave no state behind, and the end call that still follows must then
    // move nothing.
    drag.handleRowDragChanged(3, at(10));
    expectIdle();
    drag.handleRowDragEnded(at(10));
    EXPECT_EQ(names(), QStringList({"A", "F", "B", "C", "D", "E"}));

    world.player.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.playbackState().isPaused; }, 5000));
    drag.handleRowDragChanged(3, at(10));
    drag.handleRowDragEnded(at(10));
    EXPECT_EQ(names(), QStringList({"C", "A", "F", "B", "D", "E"})) << "paused, it may move";
    EXPECT_EQ(world.playlist.currentIndex(), 0);
}

TEST_F(DragReorder, ADropBelowACollapsedFolderKeepsEveryMembershipAcrossSaveAndReopen) {
    fill(true);  // B hidden; laid out: A 20, F 60, C 100, D 140, E 180
    struct Case {
        const char* how;
        std::function<void(PlaylistDragController&, PlaylistManager&)> drop;
    };
    // The handle drag at 70 lies inside the band from 48 to 72 that a body drag would take as a
    // drop into the folder, yet it reorders. The body drag uses 80 to stay outside it. For both,
    // the next laid-out row is C, so the slot is 3. The model call asks for 2, right between F and
    // its hidden B, and E must still land behind B.
    const Case cases[] = {
        {"handle drag",
         [](PlaylistDragController& d, PlaylistManager&) {
             d.handleDragChanged(5, at(70));
             d.handleDragEnded(5, at(70));
         }},
        {"body drag",
         [](PlaylistDragController& d, PlaylistManager& p) {
             // Only E is selected, so the body drag carries no other row.
             p.selectItem(5);
             d.handleRowDragChanged(5, at(80));
             d.handleRowDragEnded(at(80));
         }},
        {"model call", [](PlaylistDragController&, PlaylistManager& p) { p.moveItem({5}, 2); }},
    };
    for (const Case& c : cases) {
        // The drop before this one changed the rows, so each case starts from a new list and
        // layout.
        fill(true);
        c.drop(drag, world.playlist);
        EXPECT_EQ(names(), QStringList({"A", "F", "B", "E", "C", "D"})) << c.how;
        EXPECT_EQ(world.playlist.items()[2].groupID, folder.id) << c.how;
        EXPECT_FALSE(world.playlist.items()[3].groupID) << c.how;

        QString error;
        // The rows are encoded, decoded and loaded into a second manager, so the memberships
        // checked below come from the saved project alone.
        const auto saved = world.project.makeProjectFile(QStringLiteral("show"), world.playlist, true).encode(&error);
        ASSERT_TRUE(saved) << error.toStdString();
        const auto reopened = ProjectFile::decode(*saved, &error);
        ASSERT_TRUE(reopened) << error.toStdString();
        PlaylistManager again;
        again.setItems(ProjectManager::buildItems(*reopened));
        // B must be the only member: had E slipped in between, the list or B's index would differ.
        EXPECT_EQ(again.memberIndices(folder.id), QList<int>({2})) << c.how;
        EXPECT_FALSE(again.items()[3].groupID) << c.how;
    }
}

TEST_F(DragReorder, TheLineBelowACollapsedFolderIsDrawnPastItsMembers) {
    fill(true);
    drag.handleDragChanged(5, at(70));
    EXPECT_EQ(world.state.dropInsertIndex(), 3) << "past the hidden member";
    // Row 3 has its middle at 100, and 100 − 20 is 80, the lower edge of the folder row at 60.
    EXPECT_EQ(drag.insertionLineY(), 80);
    // 900 gives slot 6, just after E at 5, so ending the drag here moves nothing.
    drag.handleDragEnded(5, at(900));
}

}  // namespace
