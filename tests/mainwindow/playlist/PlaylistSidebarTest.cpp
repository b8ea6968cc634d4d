// The playlist column's frame: the header with the project's name and its buttons, the
// empty state and the background menu, and the divider's drag at both interface scales.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "RowEvents.h"
#include "mainwindow/SidebarWidth.h"
#include "mainwindow/playlist/EmptyPlaylistView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/SidebarDividerDrag.h"
#include "mainwindow/playlist/SplitDivider.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace orvelo;

namespace {

// Each test starts with an empty playlist and no project, which the first checks below rely on.
// The sidebar is declared after the world and the picker it is built from, so it is destroyed
// before them.
class SidebarFixture : public testing::Test {
protected:
    SidebarFixture() {
        sidebar.resize(480, 600);
        sidebar.show();
    }

    test::ColumnWorld world;
    test::AnsweringPicker picker;
    PlaylistSidebar sidebar{world.services(), picker};
};

using PlaylistSidebarHeader = SidebarFixture;
using PlaylistSidebarEmptyState = SidebarFixture;

TEST_F(PlaylistSidebarHeader, ShowsTheProjectNameWithItsModifiedMark) {
    EXPECT_FALSE(sidebar.projectLabel()->isVisible()) << "no project yet";
    // The folder must outlive the save; it is deleted with its contents when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(world.project.saveProject("Gala Night", world.playlist, folder.filePath("gala.orvelo")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sidebar.projectLabel()->isVisible());
    EXPECT_EQ(sidebar.projectLabel()->text(), "(Gala Night)");
    // The star follows the unsaved mark at once, with no events processed in between.
    world.project.setHasUnsavedChanges(true);
    EXPECT_EQ(sidebar.projectLabel()->text(), "(Gala Night*)");

    // Narrow, the name gives way before the title and the buttons.
    sidebar.resize(380, 600);
    QCoreApplication::processEvents();
    // The button keeps the full width it asks for at 380, the narrowest column the divider allows
    // at the x1 scale. The name therefore has to take the loss, and it may not reach past the
    // button's right edge.
    EXPECT_EQ(sidebar.clearButton()->width(), sidebar.clearButton()->sizeHint().width());
    EXPECT_GE(sidebar.clearButton()->geometry().right(), sidebar.projectLabel()->geometry().right());
}

TEST_F(PlaylistSidebarHeader, ButtonsAddAFolderAskToClearAndOpenThePicker) {
    EXPECT_FALSE(sidebar.clearButton()->isEnabled()) << "nothing to clear";
    EXPECT_TRUE(sidebar.addFolderButton()->toolTip().contains("file manager"));

    // One click has to change four things: the row, the undo step, the unsaved mark, and the clear
    // button, which is enabled now that there is something to clear.
    sidebar.addFolderButton()->click();
    ASSERT_EQ(world.playlist.items().size(), 1);
    EXPECT_EQ(world.playlist.items()[0].displayName, "New Folder");
    EXPECT_EQ(world.undoStack.undoText(), "Add Folder");
    EXPECT_TRUE(world.project.hasUnsavedChanges());
    EXPECT_TRUE(sidebar.clearButton()->isEnabled());

    // The button raises a flag in the view state and removes nothing itself.
    sidebar.clearButton()->click();
    EXPECT_TRUE(world.state.showingClearConfirmation());
    EXPECT_EQ(world.playlist.items().size(), 1) << "the confirmation decides";

    sidebar.addFilesButton()->click();
    EXPECT_TRUE(picker.isOpen());
}

TEST_F(PlaylistSidebarEmptyState, ReplacesTheListAndOffersTheAreaMenu) {
    EXPECT_TRUE(sidebar.isShowingEmptyState());
    EXPECT_EQ(sidebar.emptyView()->titleLabel()->text(), "No clips in playlist");
    EXPECT_EQ(sidebar.emptyView()->hintLabel()->text(), "Drag & drop video files here or use the Add Files button");

    // The menu is made without a parent, so the test owns it and must delete it. It is never
    // opened; its actions are triggered directly.
    std::unique_ptr<QMenu> menu(sidebar.createAreaContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Add Files…");
    EXPECT_EQ(actions[1]->text(), "Add Folder");
    EXPECT_EQ(actions[2]->text(), "Add Web Page…");
    actions[0]->trigger();
    EXPECT_TRUE(picker.isOpen());
    actions[1]->trigger();
    EXPECT_EQ(world.playlist.items().size(), 1);
    EXPECT_FALSE(sidebar.isShowingEmptyState());
    // With this policy a right click on the canvas arrives as a signal with a position, and the
    // list's owner can decide which menu belongs there.
    EXPECT_EQ(sidebar.list()->canvas()->contextMenuPolicy(), Qt::CustomContextMenu);

    // The switch works both ways: the first row brings the list in, and clearing the playlist
    // brings the empty view back.
    world.playlist.clear();
    EXPECT_TRUE(sidebar.isShowingEmptyState());
}

using PlaylistSidebarAreaMenu = SidebarFixture;

TEST_F(PlaylistSidebarAreaMenu, ARightClickOnTheEmptySpaceOpensItWithOrWithoutRows) {
    struct Case {
        const char* name;
        QList<PlaylistItem> rows;
    };
    const Case cases[] = {
        {"empty playlist", {}},
        {"below the rows", {PlaylistItem::folderNamed("Act 1"), PlaylistItem::folderNamed("Act 2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the rows of the one before. Events are run so that the layout is
        // settled before positions are measured.
        world.playlist.setItems(c.rows);
        QCoreApplication::processEvents();
        // The widget under the pointer differs: the empty view when there are no rows, otherwise
        // the viewport, which reaches below the canvas that holds the rows.
        QWidget* space = sidebar.emptyView();
        if (!c.rows.isEmpty()) {
            ASSERT_FALSE(sidebar.isShowingEmptyState());
            space = sidebar.list()->viewport();
        }
        // Twenty below the canvas is past the last row. The check after it makes sure that the
        // point still lies inside the widget, since a click outside would test nothing.
        const QPoint below(space->width() / 2, sidebar.list()->canvas()->height() + 20);
        ASSERT_LT(below.y(), space->height()) << "a place under the last row";

        // Through the window, as the pointer's click comes, so that the press opens the menu.
        QTest::mouseClick(sidebar.windowHandle(), Qt::RightButton, Qt::NoModifier, space->mapTo(&sidebar, below));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu opened";
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text();
        EXPECT_EQ(texts, QStringList({"Add Files…", "Add Folder", "Add Web Page…"}));
        menu->close();
        // No event loop runs between the cases, so a deletion put off by closing the menu is
        // carried out here, before the next case looks for its own popup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PlaylistSidebarDivider, DragClampsAndStoresTheWidthAtBothScales) {
    struct Case {
        UIFontScale scale;
        double farLeft, farRight;
    };
    // The two limits do not grow alike: 560 times 1.25 is 700, but the lower one goes from 380 to
    // 427.5, which is 1.125 times as much.
    for (const Case c : {Case{UIFontScale::x1, 380, 560}, Case{UIFontScale::x1_25, 427.5, 700}}) {
        SCOPED_TRACE(c.farRight);
        // A store for each case keeps the width saved at one scale from becoming the starting
        // width at the other.
        test::SettingsTestStore store;
        AppSettings settings{store.store()};
        settings.uiFontScale.set(c.scale);
        PlaylistViewState state{store.store()};
        SidebarDividerDrag drag{state, settings};
        SplitDivider divider{drag, [] { return 1800.0; }};
        divider.resize(SplitDivider::kHitWidth, 400);
        EXPECT_EQ(divider.cursor().shape(), Qt::SplitHCursor);

        const QPointF grip(4, 200);
        test::pressAt(divider, grip);
        test::moveTo(divider, grip + QPointF(0, 3));
        EXPECT_FALSE(state.dividerDragStartWidth().has_value()) << "no sideways travel, no drag";
        // The start width is recorded with the first sideways move and stays put while the stored
        // width follows the pointer. It is worked out from a stored width of 420, the value before
        // this drag, in a window 1800 wide.
        test::moveTo(divider, grip + QPointF(-1000, 0));
        EXPECT_DOUBLE_EQ(state.storedSidebarWidth(), c.farLeft);
        EXPECT_DOUBLE_EQ(*state.dividerDragStartWidth(), effectiveSidebarWidth(1800, 420, c.scale))
            << "the drag starts from the width on screen";
        test::moveTo(divider, grip + QPointF(1000, 0));
        EXPECT_DOUBLE_EQ(state.storedSidebarWidth(), c.farRight) << "the whole translation from the start";
        test::releaseAt(divider, grip + QPointF(1000, 0));
        EXPECT_FALSE(state.dividerDragStartWidth().has_value());

        // A second state reads the same store anew, so the width must have been written and not
        // just held in memory.
        PlaylistViewState relaunched{store.relaunch()};
        EXPECT_DOUBLE_EQ(relaunched.storedSidebarWidth(), c.farRight) << "stored in the user defaults at once";
    }
}

TEST(PlaylistSidebarDivider, ASecondDragStartsFromTheWidthTheWindowShows) {
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    PlaylistViewState state{store.store()};
    state.setStoredSidebarWidth(900);  // out of bounds: kept as stored, shown clamped
    SidebarDividerDrag drag{state, settings};
    EXPECT_DOUBLE_EQ(effectiveSidebarWidth(1150, state.storedSidebarWidth(), UIFontScale::x1), 449);
    // The drag starts from the 449 on screen, so two more give 451. Starting from the stored 900
    // would give 902 before clamping. The result may exceed what a window of 1150 shows, because
    // that window's limit applies to the display and not to the stored value.
    drag.dragChanged(1150, 2);
    drag.dragEnded();
    EXPECT_DOUBLE_EQ(state.storedSidebarWidth(), 451) << "a tiny drag does not restore an unreachable width";
}

}  // namespace
