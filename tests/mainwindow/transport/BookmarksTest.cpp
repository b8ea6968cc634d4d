// The bookmarks section on a real clip: adding at the playhead (order, undo, the readout's
// switch), rows that seek, take notes keystroke by keystroke without undo steps and delete,
// the note focus that a click outside every text field ends, and the mirror that takes a
// bookmark seek as seconds.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "../../remote/Screenshots.h"
#include "TransportWorld.h"
#include "WindowClicks.h"
#include "mainwindow/transport/BookmarkController.h"
#include "mainwindow/transport/BookmarkRow.h"
#include "mainwindow/transport/BookmarksSection.h"
#include "mainwindow/transport/JumpButton.h"

namespace orvelo {
namespace {

using test::clickThroughWindow;
using test::clipRow;
using test::transportClip;

// The window is the last object declared, so it is destroyed first and takes the section and the
// button, its children, with it while the controller, the undo stack and the world still exist.
// The section and the controller read `relative` through lambdas, so a test switches the timecode
// display by setting that one flag.
class Bookmarks : public testing::Test {
protected:
    Bookmarks() {
        world.playlist.setUndoStack(&undo);
        section = new BookmarksSection(world.playlist, world.state, bookmarks, [this] { return relative; });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(section, 1);
        layout->addWidget(elsewhere);
        window.resize(460, 300);
        window.show();
        window.activateWindow();
        // Clicks and keyboard focus need an active window. An ASSERT cannot be used in a
        // constructor, because it returns from the function, so this is an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Clears the unsaved mark that cueing may leave, so that a later true comes from what the test
    // itself does.
    void cue(PlaylistItem row) {
        world.cueOnlyRow(row);
        world.project->setHasUnsavedChanges(false);
    }
    // Goes through the real button, so the frame saved is whatever the section and controller make
    // of the playhead, fractions included.
    void addAt(double frame) {
        world.state.setScrubFrame(frame);
        clickThroughWindow(section->addButton());
    }
    // Returns a fresh copy of row 0's bookmarks on each call, so a row must have been cued first.
    QList<TimecodeBookmark> saved() const { return world.playlist.items()[0].bookmarks; }
    BookmarkRow* rowAt(std::size_t index) const { return section->rows().at(index); }
    // The stack's index is the number of steps now applied, so the step before it is the last one
    // done or redone.
    QString lastUndoName() const { return undo.text(undo.index() - 1); }

    test::TransportWorld world;
    QUndoStack undo;
    bool relative = false;
    int countdownSwitches = 0;
    BookmarkController bookmarks{
        world.context(), *world.shuttle, {[this] { return relative; }, [this] { ++countdownSwitches; }}};
    QWidget window;
    BookmarksSection* section = nullptr;
    QPushButton* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
};

TEST_F(Bookmarks, AddingKeepsTheListInFrameOrderAsUndoSteps) {
    EXPECT_FALSE(section->addButton()->isEnabled());
    EXPECT_FALSE(section->hint()->isHidden());
    // With no row cued, saving at the playhead is a quiet no-op: the readout's switch must not
    // fire either.
    bookmarks.saveBookmarkAtPlayhead();
    EXPECT_EQ(countdownSwitches, 0);

    cue(clipRow(transportClip()));
    // The row's file information after the cue, as a file with an embedded 01:00:00:00 gives it.
    PlaylistItem row = world.playlist.items()[0];
    // 90,000 frames are one hour at 25 frames a second, so the bookmark on frame 5 must read
    // 01:00:00:05 further down.
    row.fileInfo.startFrame = 90'000;
    world.playlist.updateItem(row);
    EXPECT_TRUE(section->addButton()->isEnabled());
    // The half frame is rounded up: 20.5 is saved as 21 and so shares its frame with the next
    // bookmark, which makes the twins checked below.
    addAt(20.5);
    addAt(21);
    addAt(5);
    const QList<TimecodeBookmark> list = saved();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].frame, 5);
    EXPECT_EQ(list[1].frame, 21);
    EXPECT_EQ(list[2].frame, 21);  // the newer twin goes second
    EXPECT_TRUE(list[1].note.isEmpty());
    EXPECT_EQ(undo.count(), 3);
    EXPECT_EQ(lastUndoName(), QStringLiteral("Add Bookmark"));
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    // One switch for each of the three adds, and none from the save without a row.
    EXPECT_EQ(countdownSwitches, 3);

    EXPECT_TRUE(section->hint()->isHidden());
    ASSERT_EQ(section->rows().size(), 3u);
    EXPECT_EQ(rowAt(0)->seekButton()->text(), QStringLiteral("01:00:00:05"));
    EXPECT_EQ(rowAt(0)->seekButton()->toolTip(), QStringLiteral("Seek to this timecode"));
    EXPECT_EQ(rowAt(0)->noteField()->placeholderText(), QStringLiteral("Note (optional)…"));
    EXPECT_EQ(rowAt(0)->deleteButton()->toolTip(), QStringLiteral("Remove this bookmark"));
    relative = true;
    // Setting the flag tells the section nothing, so its rows have to be refreshed to read it
    // again. The hour of the start frame then drops out and frame 5 reads 00:00:00:05.
    section->refresh();
    EXPECT_EQ(rowAt(0)->seekButton()->text(), QStringLiteral("00:00:00:05"));
    rowAt(1)->noteField()->setText(QStringLiteral("Applause"));
    test::saveScreenshotIfAsked(window, QStringLiteral("bookmarks-section"));
}

TEST_F(Bookmarks, ARowSeeksAndAMirroringPrimaryRelaysTheSeekInSeconds) {
    cue(clipRow(transportClip()));
    addAt(30);
    clickThroughWindow(rowAt(0)->seekButton());
    EXPECT_EQ(world.state.scrubFrame(), 30.0);
    EXPECT_TRUE(world.waitForEngineFrame(30));

    world.becomeMirroringPrimary(test::TransportWorld::Firing::on);
    // The playhead starts from 0 so that the last check can show the jump was relayed and not
    // carried out on the local state.
    world.state.setScrubFrame(0);
    // This bookmark is in no row: the jump needs only its frame. At 25 frames a second, frame 25
    // is relayed as 1.0 second.
    TimecodeBookmark at25;
    at25.frame = 25;
    bookmarks.jumpToBookmark(at25);
    // The whole list is compared, so a second command would fail the test as well.
    EXPECT_EQ(world.relayedCommands(),
              std::vector<OSCCommand>{OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 1.0)});
    EXPECT_EQ(world.state.scrubFrame(), 0.0);
}

TEST_F(Bookmarks, NotesAreStoredAsTypedWithoutUndoStepsAndEndOnReturnOrAnOutsideClick) {
    cue(clipRow(transportClip()));
    addAt(10);
    addAt(40);
    const int stepsBefore = undo.count();
    // Adding the two bookmarks marked the project as changed. The mark is cleared so that typing
    // has to set it again.
    world.project->setHasUnsavedChanges(false);
    // This pointer is used to the end of the test, which works only as long as note updates keep
    // the row's widgets.
    QLineEdit* note = rowAt(0)->noteField();
    clickThroughWindow(note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->hasFocus(); }, 1000));
    // The focus is held as the bookmark's id, not as a row number.
    EXPECT_EQ(world.state.focusedBookmarkID(), saved()[0].id);
    EXPECT_TRUE(bookmarks.hasBookmarkFocusMonitor());

    QSignalSpy updates(&world.playlist, &PlaylistManager::itemsChanged);
    QTest::keyClicks(note, QStringLiteral("Cue"));
    // Three keys give three updates, one for each character stored.
    EXPECT_EQ(updates.count(), 3);
    EXPECT_EQ(saved()[0].note, QStringLiteral("Cue"));
    EXPECT_EQ(undo.count(), stepsBefore);
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_TRUE(note->hasFocus());  // the row was kept, not rebuilt under the typing
    // Neither the text already stored nor an unknown id may touch the playlist, so the count stays
    // at 3.
    bookmarks.updateBookmarkNote(saved()[0].id, QStringLiteral("Cue"));
    bookmarks.updateBookmarkNote(QUuid::createUuid(), QStringLiteral("lost"));
    EXPECT_EQ(updates.count(), 3);

    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(world.state.focusedBookmarkID(), std::nullopt);
    EXPECT_FALSE(bookmarks.hasBookmarkFocusMonitor());
    EXPECT_FALSE(note->hasFocus());

    // A click outside every text field ends the editing; a seek button of another row still seeks.
    elsewhere->setFocusPolicy(Qt::NoFocus);
    clickThroughWindow(note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.state.focusedBookmarkID().has_value(); }, 1000));
    // The button accepts no focus, so Qt does not move the focus there by itself; the bookmark
    // code has to end the editing.
    clickThroughWindow(elsewhere);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.state.focusedBookmarkID(); }, 1000));
    clickThroughWindow(note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.state.focusedBookmarkID().has_value(); }, 1000));
    clickThroughWindow(rowAt(1)->seekButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.state.focusedBookmarkID(); }, 1000));
    EXPECT_EQ(world.state.scrubFrame(), 40.0);
    EXPECT_EQ(saved()[0].note, QStringLiteral("Cue"));
}

TEST_F(Bookmarks, DeletingIsAnUndoStepEvenForAnUnknownBookmark) {
    cue(clipRow(transportClip()));
    addAt(10);
    const int stepsBefore = undo.count();
    clickThroughWindow(rowAt(0)->deleteButton());
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(lastUndoName(), QStringLiteral("Remove Bookmark"));
    EXPECT_EQ(undo.count(), stepsBefore + 1);
    // Lets the event loop run before the section's rows are counted.
    QTest::qWait(20);
    EXPECT_TRUE(section->rows().empty());
    EXPECT_FALSE(section->hint()->isHidden());

    // An id that matches nothing still pushes a step, so two undos are needed: the first takes
    // back this empty step, the second brings the deleted bookmark back.
    bookmarks.deleteBookmark(QUuid::createUuid());
    EXPECT_EQ(undo.count(), stepsBefore + 2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(saved().size(), 1);
    EXPECT_EQ(section->rows().size(), 1u);
}

}  // namespace
}  // namespace orvelo
