// The editing parts attached to a real playlist column: the "Clear" button and a row's
// delete button reach their confirmations, answered in the operator's place, a row
// built after attaching reports its drags to the reorder, and the row menu's trigger entry
// opens the real trigger-timecode sheet, whose typing reaches the row through the undo stack.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "RecordingTriggerSheet.h"
#include "RowEvents.h"
#include "ScriptedLTCInput.h"
#include "StandInDesktops.h"
#include "log/Log.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/DragHandle.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowMenuModel.h"
#include "remote/LTCReceiver.h"
#include "remote/TriggerTCEditorView.h"
#include "settings/AppSettings.h"
#include "ui/ConfirmationPresenter.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvelo;

namespace {

// Drives a real PlaylistSidebar and PlaylistEditing built over one ColumnWorld and reads the
// results back from that world's playlist, state and undo stack. Confirmations are held instead of
// shown: confirm() records the title and keeps the callback until the test calls answer() as the
// operator. The first test gives the editing object a recording trigger sheet, while the fixture
// tests give it the real dialog presenter over a plain window and look the sheet up among that
// window's children. The sidebar must stand before the editing object that refers to it.
class AnsweringConfirmation final : public ConfirmationPresenter {
public:
    void confirm(const ConfirmationRequest& request, std::function<void(bool)> done) override {
        titles << request.title;
        // There is one slot, so a second request replaces an unanswered first one.
        pending = std::move(done);
    }
    // Emptying pending before the callback runs lets that callback ask for another confirmation
    // without losing it. A request must be waiting, since calling an empty std::function throws.
    void answer(bool confirmed) { std::exchange(pending, nullptr)(confirmed); }

    QStringList titles;
    std::function<void(bool)> pending;
};

TEST(PlaylistEditing, ColumnButtonsAndDragsReachTheEditingParts) {
    test::ColumnWorld world;
    test::AnsweringPicker picker;
    AnsweringConfirmation confirmation;
    test::NoDesktop desktop;
    test::RecordingTriggerSheet triggerSheet;
    PlaylistSidebar sidebar{world.services(), picker};
    PlaylistEditing editing{world.services(), sidebar, confirmation, triggerSheet, desktop, {}};
    sidebar.resize(420, 500);
    sidebar.show();
    world.world.settings.confirmBeforeDelete.set(true);
    // The rows are set only after editing exists, so the drag below uses a handle built once the
    // editing parts were attached.
    world.playlist.setItems({world.clip("A.mov"), world.clip("B.mov"), world.clip("C.mov")});

    QTest::mouseClick(sidebar.clearButton(), Qt::LeftButton);
    ASSERT_EQ(confirmation.titles, QStringList({"Clear the entire playlist?"}));
    // Declining uses up the stored callback, so the removal further down has to store a new one
    // before it can be answered.
    confirmation.answer(false);
    EXPECT_EQ(world.playlist.items().size(), 3);

    PlaylistList& list = *sidebar.list();
    DragHandle& handle = *list.rowView(2)->dragHandle();
    const QPointF grab = handle.rect().center();
    test::pressAt(handle, grab);
    // The handle takes positions in its own coordinates, but the goal is a place in the list's
    // canvas. The grab point's x is kept, y becomes 2, just under the canvas's top edge, and the
    // point is mapped back, so row 2 is carried above both others.
    const QPointF top = handle.mapFrom(list.canvas(), QPointF(handle.mapTo(list.canvas(), grab).x(), 2));
    test::moveTo(handle, top);
    test::releaseAt(handle, top);
    EXPECT_EQ(world.playlist.items()[0].displayName, "C");

    sidebar.controller().handleRemove(0);
    ASSERT_EQ(confirmation.titles.last(), "Remove this clip from the playlist?");
    confirmation.answer(true);
    EXPECT_EQ(world.playlist.items().size(), 2);
    // The drag left C in front of A and B, so removing row 0 puts A first again.
    EXPECT_EQ(world.playlist.items()[0].displayName, "A");
    // A remembered index would name another row once the removal has shifted the rest.
    EXPECT_FALSE(world.state.pendingDeleteIndex());
}

// The trigger sheet as the window shows it: a real window-modal dialog over a window, the
// incoming LTC idle (30 fps), the commits those of the column.
class TriggerSheetFromTheRowMenu : public testing::Test {
protected:
    TriggerSheetFromTheRowMenu() {
        window.resize(600, 500);
        window.show();
        world.world.settings.tcControlEnabled.set(true);
        // Only the finale holds a trigger, which gives the tests one row without a timecode and
        // one whose timecode the other may not take. It is set before the list below copies the
        // clip.
        finale.triggerTC = QStringLiteral("01:00:00:00");
        world.playlist.setItems({opener, finale});
    }

    // Chooses the row's trigger entry and waits for its sheet.
    TriggerTCEditorView* chooseTriggerEntry(int row) {
        for (const RowMenuEntry& entry : editing.menus().rowContextMenu(row, world.playlist.items()[row])) {
            if (!entry.text.contains(QLatin1String("Trigger Timecode"))) continue;
            EXPECT_TRUE(entry.enabled);
            // The entry's action is called straight from the menu model, so no popup has to be
            // opened and clicked.
            entry.action();
            TriggerTCEditorView* sheet = nullptr;
            // A sheet closed earlier may still exist while hidden, so only a visible one counts.
            // On a timeout the failure is recorded and null returned, which the callers'
            // ASSERT_TRUE turns into the end of the test.
            const bool shown = QTest::qWaitFor([&] {
                for (TriggerTCEditorView* open : window.findChildren<TriggerTCEditorView*>())
                    if (open->isVisible()) sheet = open;
                return sheet != nullptr;
            });
            EXPECT_TRUE(shown) << "no sheet opened";
            return sheet;
        }
        // A fatal assertion needs a function returning void, so this one records the failure and
        // returns null.
        ADD_FAILURE() << "no trigger entry";
        return nullptr;
    }
    // Key clicks add to what the field holds, hence the clear() first. Digits alone are enough:
    // 02000000 ends up in the row as 02:00:00:00.
    static void type(TriggerTCEditorView& sheet, const QString& text) {
        sheet.field()->clear();
        QTest::keyClicks(sheet.field(), text);
    }
    // QPointer turns null when the sheet is deleted, so the wait ends for a deleted sheet as well
    // as a hidden one without touching a dead object.
    bool closed(const QPointer<TriggerTCEditorView>& sheet) {
        return QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); });
    }

    // Members are built in this order and destroyed in reverse: the receiver needs the settings
    // and inputs, the presenter needs the window and receiver, and the editing object needs the
    // sidebar and presenter.
    test::ColumnWorld world;
    test::AnsweringPicker picker;
    AnsweringConfirmation confirmation;
    test::NoDesktop desktop;
    ScriptedLTCInputs ltcInputs;
    LTCReceiver ltc{world.world.settings, ltcInputs.factory()};
    QWidget window;
    TriggerTCEditorDialogPresenter sheets{&window, ltc};
    PlaylistSidebar sidebar{world.services(), picker};
    PlaylistEditing editing{world.services(), sidebar, confirmation, sheets, desktop, {}};
    PlaylistItem opener = world.clip("Opener.mov");
    PlaylistItem finale = world.clip("Finale.mov");
};

TEST_F(TriggerSheetFromTheRowMenu, OpensForThatRowAndATypedTriggerIsAnUndoableEdit) {
    QPointer<TriggerTCEditorView> sheet = chooseTriggerEntry(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QStringList labels;
    for (QLabel* label : sheet->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("Opener")) << labels.join('|').toStdString();
    ASSERT_TRUE(world.state.triggerEditTarget());
    EXPECT_EQ(world.state.triggerEditTarget()->itemID, opener.id);
    EXPECT_EQ(sheet->clearButton(), nullptr) << "the row has no trigger yet";

    type(*sheet, QStringLiteral("02000000"));
    ASSERT_TRUE(sheet->setButton()->isEnabled());
    QTest::mouseClick(sheet->setButton(), Qt::LeftButton);
    EXPECT_TRUE(closed(sheet));
    EXPECT_FALSE(world.state.triggerEditTarget()) << "closing the sheet clears the target";
    EXPECT_EQ(world.playlist.items()[0].triggerTC, QStringLiteral("02:00:00:00"));
    EXPECT_EQ(world.undoStack.undoText(), "Set Trigger Timecode");
    EXPECT_TRUE(world.project.hasUnsavedChanges());

    world.undoStack.undo();
    // Undo returns the row to having no trigger at all, which is not the same as an empty text.
    EXPECT_EQ(world.playlist.items()[0].triggerTC, std::nullopt);

    // The finale's sheet opens with its own trigger and clears it.
    sheet = chooseTriggerEntry(1);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), "01:00:00:00");
    ASSERT_NE(sheet->clearButton(), nullptr);
    QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(closed(sheet));
    EXPECT_EQ(world.playlist.items()[1].triggerTC, std::nullopt);
    EXPECT_EQ(world.undoStack.undoText(), "Clear Trigger Timecode");
}

TEST_F(TriggerSheetFromTheRowMenu, ATriggerAnotherRowHoldsIsRefusedInTheSheetAndAtTheCommit) {
    QPointer<TriggerTCEditorView> sheet = chooseTriggerEntry(0);
    ASSERT_TRUE(sheet);
    // This is the finale's own timecode from the fixture, so the sheet can refuse it while typing.
    type(*sheet, QStringLiteral("01000000"));
    EXPECT_FALSE(sheet->setButton()->isEnabled());
    EXPECT_EQ(sheet->statusLabel()->text(), "Another clip already triggers at 01:00:00:00.");
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()) << "Return does nothing";

    // The finale takes the same timecode while the sheet is open: the commit checks again.
    type(*sheet, QStringLiteral("03000000"));
    ASSERT_TRUE(sheet->setButton()->isEnabled());
    PlaylistItem taken = world.playlist.items()[1];
    taken.triggerTC = QStringLiteral("03:00:00:00");
    world.playlist.updateItem(taken);
    // The count and the recorder start after the direct update of the finale, so both cover the
    // click alone: no new undo step and exactly one tagged line.
    const int steps = world.undoStack.count();
    log::Recorder recorder;
    QTest::mouseClick(sheet->setButton(), Qt::LeftButton);
    // The sheet closes even though the commit is refused, so the log line is what tells of the
    // refusal here.
    EXPECT_TRUE(closed(sheet));
    EXPECT_EQ(world.playlist.items()[0].triggerTC, std::nullopt);
    EXPECT_EQ(world.undoStack.count(), steps);
    EXPECT_EQ(recorder.linesTagged("[TC-TRIGGER]"),
              std::vector<std::string>{"[TC-TRIGGER] duplicate trigger 03:00:00:00 refused"});
}

}  // namespace
