// The playlist list over a real playlist, player and view state: which rows are built and
// how each is marked, where they report their middles, the click rule and the handshake it
// leaves alone, cueing by double click, in-place rename, row edits with their undo names
// and follow-ups, removal, and repainting only the row whose inputs changed.

#include "ColumnWorld.h"
#include "Patience.h"
#include "RowEvents.h"
#include "TestMedia.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/RowLayout.h"

#include <gtest/gtest.h>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTest>

using namespace orvelo;
using namespace std::chrono_literals;

namespace {

// Two seconds at 25 frames a second give 50 frames, with a keyframe at least every 25. The caller
// checks the path for emptiness before it hands it to the player.
std::string twoSecondMovie() {
    return engine::test::testMediaPath({"playlist-column-2s.mov",
                                        {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-c:v",
                                         "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25"}});
}

class ListFixture : public testing::Test {
protected:
    // The members exist before this body runs, so the list is complete when it is shown. The
    // height of 700 matters: the tests on fillShow() expect its five rows to be built at once, and
    // rows outside the visible area have no view.
    ListFixture() {
        list.resize(480, 700);
        list.show();
    }

    // Rows: 0 clip A, 1 folder F (expanded), 2 clip B in F, 3 still C, 4 audio D attached to C.
    void fillShow() {
        // The folder comes first because B needs its id to become a member. Groups go by id, while
        // the audio's attachment goes by position: D belongs to C because it stands right after
        // it. A new row put between those two would change what D is attached to, and shift the
        // fixed indices used in the tests.
        PlaylistItem folder = world.folder("Act 1");
        PlaylistItem b = world.clip("B.mov");
        b.groupID = folder.id;
        PlaylistItem still = world.clip("C.png", test::ColumnWorld::movieInfo(1, 0));
        PlaylistItem audio = world.clip("D.wav", test::ColumnWorld::audioInfo(2, 48000, 30));
        audio.audioLinkedToPrev = true;
        world.playlist.setItems({world.clip("A.mov"), folder, b, still, audio});
    }

    // Loads a real movie into the player and makes the row at index current.
    void loadAsCurrent(int index) {
        PlaylistItem row = world.playlist.items()[index];
        const std::string movie = twoSecondMovie();
        ASSERT_FALSE(movie.empty());
        ASSERT_TRUE(world.player.loadVideoFile(QString::fromStdString(movie)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.isFileLoaded(); }, 10000));
        // The index moves after the file has loaded, since a row gets no current mark while the
        // player is empty. The same movie is loaded whatever the row holds, so a still or a clip
        // with an invented name can be made current too.
        world.playlist.setCurrentIndex(index);
    }

    // An EXPECT is used because a function that returns a reference cannot hold an ASSERT. Call
    // this for rows that should have a view; for a collapsed or scrolled-away row, ask
    // list.rowView() and compare with null.
    PlaylistItemView& row(int index) {
        PlaylistItemView* view = list.rowView(index);
        EXPECT_NE(view, nullptr) << "row " << index;
        return *view;
    }

    // Clicks the body of the row, away from its buttons, or the middle of the whole row when the
    // layout has no body area. The clock then moves on by a second, well beyond the 500 ms that
    // already separates two single clicks.
    void clickRow(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PlaylistItemView& view = row(index);
        const QPointF at = view.rowLayout().bodyRect.isEmpty() ? QPointF(view.width() / 2.0, view.height() / 2.0)
                                                               : view.rowLayout().bodyRect.center();
        test::clickAt(view, at, modifiers);
        world.time.advance(1s);  // every click a single one
    }

    // The order of these members is needed: the controller is built from the world's services and
    // the list from the controller. Destruction runs the other way, so the list goes before what
    // it uses.
    test::ColumnWorld world;
    PlaylistListController controller{world.services()};
    PlaylistList list{controller, {}};
};

using PlaylistListRows = ListFixture;
using PlaylistListClicks = ListFixture;
using PlaylistListRename = ListFixture;
using PlaylistListEdits = ListFixture;
using PlaylistListRepaint = ListFixture;

TEST_F(PlaylistListRows, EveryVisibleRowIsBuiltAndReportsItsMiddle) {
    fillShow();
    // The folder is expanded, so its member counts as a row of its own: five items, five views.
    ASSERT_EQ(list.rowViews().size(), 5u);
    EXPECT_EQ(row(1).inputs().folderMemberCount, 1);
    EXPECT_TRUE(row(2).inputs().isMember);
    EXPECT_EQ(row(4).variant(), RowVariant::attachedAudio);

    // The positions are keyed by playlist index. This copy is taken before the collapse, so the
    // still's old middle can be compared with its new one.
    const QHash<int, double> midYs = world.state.rowMidYs();
    ASSERT_EQ(midYs.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(midYs[i], list.rowRect(i).center().y()) << i;
    EXPECT_LT(midYs[0], midYs[1]);

    // Collapsing the folder takes its member's row and position away; the next row moves up.
    const double stillMidY = midYs[3];
    // Indices are not renumbered by a collapse. Row 2 drops out and leaves a gap, and the still is
    // looked up as row 3 before and after.
    world.playlist.toggleFolderCollapsed(world.playlist.items()[1].id);
    EXPECT_EQ(list.rowView(2), nullptr);
    EXPECT_FALSE(world.state.rowMidYs().contains(2));
    EXPECT_LT(world.state.rowMidYs()[3], stillMidY);
}

// The bound of 30 is loose on purpose of row height: it holds for a 700 high list and fails if the
// number of views grows with the 2000 items.
TEST_F(PlaylistListRows, OnlyRowsInTheVisibleAreaAreBuilt) {
    QList<PlaylistItem> rows;
    for (int i = 0; i < 2000; ++i) rows.append(world.clip(QStringLiteral("clip%1.mov").arg(i)));
    world.playlist.setItems(rows);
    const auto built = list.rowViews();
    ASSERT_FALSE(built.empty());
    EXPECT_LT(built.size(), 30u);
    EXPECT_EQ(built.front()->inputs().rowIndex, 0);

    // Scrolling must both build the new rows and let go of the old ones. Row 0 loses its view and
    // its reported middle together, so the view state holds no position for a row that is out of
    // sight.
    list.scrollToRow(1500);
    ASSERT_NE(list.rowView(1500), nullptr);
    EXPECT_EQ(list.rowView(0), nullptr);
    EXPECT_TRUE(world.state.rowMidYs().contains(1500));
    EXPECT_FALSE(world.state.rowMidYs().contains(0));
}

TEST_F(PlaylistListRows, CurrentAndPlayingMarksFollowThePlayer) {
    fillShow();
    world.playlist.setCurrentIndex(0);
    EXPECT_FALSE(row(0).inputs().isCurrentlyPlaying) << "no file loaded: no current mark";

    // The movie is loaded but not started, which separates the two marks: the row is current, yet
    // not actively playing. The mark also spreads from the still to the audio attached to it.
    loadAsCurrent(3);
    EXPECT_TRUE(row(3).inputs().isCurrentlyPlaying);
    EXPECT_TRUE(row(4).inputs().isCurrentlyPlaying) << "the audio attached to the current still";
    EXPECT_FALSE(row(3).inputs().isActivelyPlaying);

    // The index changes without another load. The player keeps its file, so the marks move to B by
    // index alone, and starting playback then makes B the active row.
    world.playlist.setCurrentIndex(2);
    EXPECT_FALSE(row(1).inputs().isCurrentlyPlaying) << "an expanded folder is not current";
    ASSERT_TRUE(world.player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player.playbackState().isPlaying; }, 5000));
    EXPECT_TRUE(row(2).inputs().isActivelyPlaying);
    EXPECT_TRUE(row(1).inputs().sortDisabled) << "a folder whose member plays cannot be dragged";
    EXPECT_FALSE(row(0).inputs().sortDisabled);

    // With the folder closed, B has no row to carry its marks, so the folder row shows both in its
    // place. Expanded, the same folder showed no current mark.
    world.playlist.toggleFolderCollapsed(world.playlist.items()[1].id);
    EXPECT_TRUE(row(1).inputs().isCurrentlyPlaying) << "a collapsed folder holding the current clip";
    EXPECT_TRUE(row(1).inputs().isActivelyPlaying);
    world.player.pause();
}

TEST_F(PlaylistListRows, GenlockWarningsNeverShowOnAnExternalDisplayOrWithoutRates) {
    fillShow();
    // With an external display chosen as output, the rows' inputs are checked as a whole. The
    // controller is then asked directly about the still, whose answer depends on its missing rate.
    world.world.settings.selectedOutputStableID.set(QStringLiteral("display:1234"));
    for (PlaylistItemView* view : list.rowViews()) EXPECT_FALSE(view->inputs().mismatchesGenlock);
    EXPECT_FALSE(controller.clipMismatchWarning(world.playlist.items()[3])) << "a still has no rate to lock";
}

TEST_F(PlaylistListRows, TranscodeStateReachesTheConvertedRowOnly) {
    fillShow();
    world.transcode.start({world.playlist.items()[0]}, TranscodePreset::proResHQ, TranscodeResolution::original,
                          TranscodeFrameRate::original);
    // Progress reaches the row some time after it is reported, hence the wait. A quarter is exact
    // in binary, so comparing the doubles with == is sound here.
    ASSERT_TRUE(world.conversion.reportProgress(0.25));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(0).inputs().transcodeProgress == 0.25; }, test::kPatienceMs));
    EXPECT_FALSE(row(2).inputs().transcodeProgress.has_value());

    // Switched to its movie, the row is a new row, and the badge is on it.
    world.conversion.release();
    // The release lets the held conversion finish. Progress and the done badge exclude each other:
    // once the job has ended the progress is empty, not 1.0, and the badge stays until it is
    // cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.transcode.isRunning(); }, test::kPatienceMs));
    EXPECT_TRUE(row(0).inputs().transcodeDone);
    EXPECT_FALSE(row(0).inputs().transcodeProgress.has_value());
    EXPECT_FALSE(row(2).inputs().transcodeDone);
    world.transcode.clearCompletedBadges();
    EXPECT_FALSE(row(0).inputs().transcodeDone);
}

TEST_F(PlaylistListRows, DraggedRowsAreDimmedAndTheTargetFolderMarked) {
    fillShow();
    // The still is the row being dragged, and its attached audio travels with it, so the set holds
    // 3 and 4.
    world.state.setDragSource(3, {3, 4});
    world.state.setDropTarget(1, std::nullopt);
    for (PlaylistItemView* view : list.rowViews()) {
        const int index = view->inputs().rowIndex;
        // The cast gives null for a row without an effect, so one comparison checks both sides:
        // rows 3 and 4 must have the effect, and rows 0, 1 and 2 must not.
        const auto* dim = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        EXPECT_EQ(dim != nullptr, index == 3 || index == 4) << index;
        if (dim) {
            EXPECT_DOUBLE_EQ(dim->opacity(), 0.4);
        }
        EXPECT_EQ(view->inputs().isDropTarget, index == 1) << index;
    }
    // After the drag the effect is gone altogether; an effect left in place at full opacity would
    // fail the check below.
    world.state.setDragSource(std::nullopt, {});
    world.state.setDropTarget(std::nullopt, std::nullopt);
    for (PlaylistItemView* view : list.rowViews()) EXPECT_EQ(view->graphicsEffect(), nullptr);
    EXPECT_FALSE(row(1).inputs().isDropTarget);
}

TEST_F(PlaylistListClicks, ClicksEditTheSelectionOnlyAndLeaveTheHandshakeUnarmed) {
    fillShow();
    world.playlist.setCurrentIndex(0);
    clickRow(2);
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({2}));
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({2, 4}));
    // The range runs from the row clicked last, 4, up to 0. Had it started at row 2, the result
    // would have lacked row 3. Control held at the same time does not turn this into a toggle of
    // row 0.
    clickRow(0, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(world.playlist.selectedIndices(), PlaylistManager::IndexSet({0, 1, 2, 3, 4})) << "Shift wins";
    clickRow(2, Qt::ControlModifier);
    EXPECT_FALSE(world.playlist.selectedIndices().contains(2));
    EXPECT_TRUE(row(3).inputs().isSelected);

    EXPECT_EQ(world.playlist.currentIndex(), 0) << "selection never changes the current row";
    // The handshake is an optional value in the view state; it must still be empty after plain,
    // Control and Shift clicks alike.
    EXPECT_FALSE(world.state.cppHandledTransition().has_value())
        << "an armed handshake would swallow the reload of the next real index change";
    EXPECT_TRUE(world.transportCalls.isEmpty()) << "a click loads nothing";
}

TEST_F(PlaylistListClicks, ADoubleClickCuesTheRowThroughTheTransport) {
    fillShow();
    PlaylistItemView& clip = row(2);
    test::clickAt(clip, clip.rowLayout().bodyRect.center());
    // The test's own clock decides what a double click is, so no real time passes: 200 ms apart is
    // a pair, 500 ms apart is not.
    world.time.advance(200ms);
    test::clickAt(clip, clip.rowLayout().bodyRect.center());
    EXPECT_EQ(world.transportCalls, QStringList({"doubleClick(2)"}));

    // The pause keeps the next click from pairing with the one before. The call list is not
    // cleared, so a size of 1 below means that nothing was added.
    world.time.advance(2s);
    test::clickAt(clip, clip.rowLayout().bodyRect.center());
    world.time.advance(500ms);
    test::clickAt(clip, clip.rowLayout().bodyRect.center());
    EXPECT_EQ(world.transportCalls.size(), 1) << "a slower pair is two single clicks";
}

TEST_F(PlaylistListRename, CommitTrimsResetsAnEmptyNameAndSkipsAnUnchangedOne) {
    fillShow();
    const PlaylistItem a = world.playlist.items()[0];
    // Setting the id in the view state is what opens the field in the row. The rename is tied to
    // the item's id, not its index.
    world.state.setInlineRenameID(a.id);
    ASSERT_NE(row(0).renameField(), nullptr);

    QLineEdit* field = row(0).renameField();
    field->setText("  Walk-in  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(world.playlist.items()[0].displayName, "Walk-in");
    EXPECT_EQ(world.undoStack.undoText(), "Rename Clip");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_FALSE(world.state.inlineRenameID().has_value());
    // The rename has ended in the view state by now, but the row drops its field only once events
    // have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(row(0).renameField(), nullptr);

    // These calls go straight to the controller, with no field open. Trimming leaves nothing of
    // the blanks and the line break, so the name falls back to the one taken from A.mov.
    controller.commitInlineRename(0, " \n ");
    EXPECT_EQ(world.playlist.items()[0].displayName, "A") << "an emptied name is the default name";
    controller.commitInlineRename(1, "Act One");
    EXPECT_EQ(world.undoStack.undoText(), "Rename Folder");

    const int steps = world.undoStack.count();
    // The earlier renames have marked the project, so the mark is cleared first. The name with a
    // trailing blank trims to the present one and must leave both the mark and the step count
    // alone.
    world.project.setHasUnsavedChanges(false);
    controller.commitInlineRename(1, "Act One ");
    EXPECT_EQ(world.undoStack.count(), steps) << "the same name records nothing";
    EXPECT_FALSE(world.project.hasUnsavedChanges());
    // Index 17 lies beyond the five rows and is ignored.
    controller.commitInlineRename(17, "Nowhere");
    EXPECT_EQ(world.undoStack.count(), steps);
}

TEST_F(PlaylistListRename, CancelEndsOnlyTheRowsOwnRename) {
    fillShow();
    const QUuid a = world.playlist.items()[0].id;
    world.state.setInlineRenameID(a);
    // The id passed in must match the rename in progress. B's id does not, so A's field stays open
    // for the Escape key below.
    controller.cancelInlineRename(world.playlist.items()[2].id);
    EXPECT_EQ(world.state.inlineRenameID(), a);
    QTest::keyClick(row(0).renameField(), Qt::Key_Escape);
    EXPECT_FALSE(world.state.inlineRenameID().has_value());
    EXPECT_EQ(world.playlist.items()[0].displayName, "A");
}

TEST_F(PlaylistListEdits, LoopAndAutoButtonsEditWithTheirUndoNamesAndFollowUps) {
    fillShow();
    loadAsCurrent(0);
    // Row 2 (B) plays after A once A auto-follows.
    PlaylistItem a = world.playlist.items()[0];
    a.autoplayNext = true;
    // The update carries no undo name, as it only prepares the scene; the names checked below come
    // from the button clicks.
    world.playlist.updateItem(a);

    test::clickAt(row(0), row(0).actionRect(RowAction::toggleLoop).center());
    EXPECT_EQ(world.undoStack.undoText(), "Toggle Loop");
    EXPECT_TRUE(world.playlist.items()[0].isLooping);
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_TRUE(world.transportCalls.isEmpty()) << "the follow-up waits for a later turn";
    // Moving the clock by zero runs what was put off to the next turn. The loop mode is applied to
    // A because it is the current row.
    world.time.advance(0ms);
    EXPECT_EQ(world.transportCalls, QStringList({"applyLoopMode(A,loop)"}));

    // Back to auto-follow; B is then what plays next.
    test::clickAt(row(0), row(0).actionRect(RowAction::cycleAutoMode).center());
    EXPECT_EQ(world.undoStack.undoText(), "Toggle Loop") << "looping changed too, and it is checked first";
    // The follow-ups of this click are run and then wiped from the list, so that the calls
    // recorded next come from B's edits alone.
    world.time.advance(0ms);
    world.transportCalls.clear();

    test::clickAt(row(2), row(2).actionRect(RowAction::cycleAutoMode).center());
    EXPECT_EQ(world.undoStack.undoText(), "Toggle Auto-Follow");
    world.time.advance(0ms);
    EXPECT_TRUE(world.transportCalls.isEmpty()) << "the preload comes 0.1 s later";
    world.time.advance(100ms);
    EXPECT_EQ(world.transportCalls, QStringList({"preloadNext"}));

    world.transportCalls.clear();
    // Both clicks on B happen before the clock moves, and 200 ms then covers either delay. One
    // entry in the list is therefore the total for the two edits.
    test::clickAt(row(2), row(2).actionRect(RowAction::cycleAutoMode).center());
    EXPECT_EQ(world.undoStack.undoText(), "Toggle Auto-First");
    test::clickAt(row(2), row(2).actionRect(RowAction::toggleLoop).center());
    world.time.advance(200ms);
    EXPECT_EQ(world.transportCalls, QStringList({"preloadNext"})) << "a looping next clip is not preloaded again";
}

TEST_F(PlaylistListEdits, LoopingTheClipThatPlaysNextReachesItsPreRollInTheEngine) {
    fillShow();
    loadAsCurrent(0);
    PlaylistItem a = world.playlist.items()[0];
    a.autoplayNext = true;
    world.playlist.updateItem(a);
    // The folder at index 1 is passed over: what follows A is the first clip inside it.
    ASSERT_EQ(world.playlist.followTargetIndex(0), 2);
    const QString movie = QString::fromStdString(twoSecondMovie());
    ASSERT_TRUE(world.player.preloadNextVideo(movie, false, -1, -1, false, std::nullopt, 0, 0, 0, 0));

    // The clip is already waiting in the player when its loop flag changes. The switch must find
    // the new flag there, so the check reads the real player and not the recorded transport calls.
    test::clickAt(row(2), row(2).actionRect(RowAction::toggleLoop).center());
    world.time.advance(0ms);
    ASSERT_TRUE(world.player.switchToNextVideo());
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.player.isLooping(); }, 2000))
        << "the pre-rolled clip arrives looping";
}

TEST_F(PlaylistListEdits, AnEditOfNoFlagRecordsNoStepButMarksTheProject) {
    fillShow();
    const int steps = world.undoStack.count();
    PlaylistItem edited = world.playlist.items()[3];
    // Undo names come from the flags that changed, and gain is not one of them. The value is still
    // stored and the project still marked.
    edited.gainDB = -6;
    controller.handleItemUpdate(edited, 3);
    EXPECT_EQ(world.undoStack.count(), steps);
    EXPECT_EQ(world.playlist.items()[3].gainDB, -6);
    EXPECT_TRUE(world.project.hasUnsavedChanges());

    // The row is addressed by index and id together. Index 0 exists, but the id belongs to no row
    // of the playlist, so the looping flag goes nowhere.
    PlaylistItem stranger = world.clip("elsewhere.mov");
    stranger.isLooping = true;
    controller.handleItemUpdate(stranger, 0);
    EXPECT_EQ(world.undoStack.count(), steps) << "another row's id gives no label and changes nothing";
}

TEST_F(PlaylistListEdits, RemovingAsksFirstWhileConfirmationIsOn) {
    fillShow();
    test::clickAt(row(0), row(0).actionRect(RowAction::remove).center());
    EXPECT_EQ(world.state.pendingDeleteIndex(), 0);
    EXPECT_EQ(world.playlist.items().size(), 5);

    // Clearing the first request makes the last check of this test speak for the second removal,
    // which must go ahead without asking.
    world.state.setPendingDeleteIndex(std::nullopt);
    world.world.settings.confirmBeforeDelete.set(false);
    test::clickAt(row(1), row(1).actionRect(RowAction::remove).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(world.playlist.items().size(), 3) << "the folder goes with its member";
    EXPECT_EQ(world.undoStack.undoText(), "Delete Folder");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    // The order counts: refresh comes before rebind. The first click, which only asked, has left
    // no call in the list either.
    EXPECT_EQ(world.transportCalls, QStringList({"refresh", "rebind"}));
    EXPECT_FALSE(world.state.pendingDeleteIndex().has_value());
}

TEST_F(PlaylistListRepaint, OneChangedRowRepaintsAndNewCallbacksRepaintNone) {
    fillShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The window must be on screen and its first paints done before counting starts, or they would
    // be taken for repaints.
    QTest::qWait(30);
    for (PlaylistItemView* view : list.rowViews()) test::countPaints(*view);

    list.refreshRows();  // every row gets new callbacks
    QTest::qWait(30);
    for (PlaylistItemView* view : list.rowViews()) EXPECT_EQ(test::paintsOf(*view), 0) << view->inputs().rowIndex;

    PlaylistItem b = world.playlist.items()[2];
    b.isLooping = true;
    world.playlist.updateItem(b, "Toggle Loop");
    QTest::qWait(30);
    for (PlaylistItemView* view : list.rowViews()) {
        // The comparison works in both directions: row 2 must have painted at least once, and the
        // other four not at all.
        EXPECT_EQ(test::paintsOf(*view) > 0, view->inputs().rowIndex == 2) << view->inputs().rowIndex;
    }
}

}  // namespace
