// The drag controller, its overlays and the row menu on a real row list: a handle drag and
// a body drag driven by pointer events reorder and move into a folder, the ghost and the
// insertion line are drawn while the drag runs, and a secondary click opens the row's menu.

#include "ColumnWorld.h"
#include "RowEvents.h"
#include "StandInDesktops.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/DragHandle.h"
#include "mainwindow/playlist/DragOverlayView.h"
#include "mainwindow/playlist/PlaylistDragController.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/RowLayout.h"
#include "mainwindow/playlist/RowMenuHook.h"
#include "mainwindow/playlist/RowMenuModel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

using namespace orvelo;

namespace {

// Pointer events sent to a row or its handle travel through the list's drag handlers into
// PlaylistDragController. While the drag runs, the tests read its source, insert position and
// target folder from world.state; after the release they read the new order from the playlist. The
// fixture joins list and controller itself, so without setDragHandlers no drag would reach the
// controller. Rows start as 0 Opening Titles, 1 the folder Act 1, 2 its member B, then C, D and E.
class ListDrags : public testing::Test {
protected:
    ListDrags() {
        applyDarkAppearance(*qApp);
        // The four handlers come in a fixed order: handle moved, handle released, body moved, body
        // released. The body release passes on no row index, only the drag value.
        list.setDragHandlers({
            [this](int i, const RowDragValue& v) { drag.handleDragChanged(i, v); },
            [this](int i, const RowDragValue& v) { drag.handleDragEnded(i, v); },
            [this](int i, const RowDragValue& v) { drag.handleRowDragChanged(i, v); },
            [this](int, const RowDragValue& v) { drag.handleRowDragEnded(v); },
        });
        list.resize(420, 400);
        PlaylistItem b = world.clip("B.mov");
        b.groupID = folder.id;
        world.playlist.setItems({world.clip("Opening Titles.mov"), folder, b, world.clip("C.mov"), world.clip("D.mov"),
                                 world.clip("E.mov")});
        list.show();
        // Row rectangles are used as pointer targets, so the list has to be on screen first. A
        // constructor cannot use ASSERT, so a failure is only recorded here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QStringList names() const {
        QStringList out;
        for (const PlaylistItem& row : world.playlist.items()) out << row.displayName;
        return out;
    }
    // A point on the canvas, in the coordinates of the given child.
    static QPointF onCanvas(QWidget& child, QWidget& canvas, double y) {
        // Keeps x five pixels inside the child's left edge and takes y from the canvas. The result
        // may lie outside the child, as it does when a pressed widget goes on receiving moves from
        // elsewhere.
        return child.mapFrom(&canvas, QPointF(child.mapTo(&canvas, QPointF(0, 0)).x() + 5, y));
    }
    void shot(const QString& name) {
        const QString folderPath = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
        if (!folderPath.isEmpty()) list.grab().save(folderPath + '/' + name);
    }

    test::ColumnWorld world;
    PlaylistItem folder = world.folder("Act 1");
    PlaylistListController controller{world.services()};
    PlaylistDragController drag{world.services()};
    PlaylistList list{controller, {}};
    // Declared after the list because it draws on the list's canvas, and so destroyed before it.
    DragOverlayView overlay{world.state, world.playlist, drag, list.canvas()};
};

TEST_F(ListDrags, HandleDragShowsGhostAndLineThenReorders) {
    PlaylistItemView* row = list.rowView(5);
    ASSERT_NE(row, nullptr);
    DragHandle& handle = *row->dragHandle();
    QWidget& canvas = *list.canvas();
    const QPointF grab = handle.rect().center();
    test::pressAt(handle, grab);
    // Five pixels above the centre of row 3 is its upper half, which means "insert before row 3".
    test::moveTo(handle, onCanvas(handle, canvas, list.rowRect(3).center().y() - 5));
    EXPECT_EQ(world.state.dropInsertIndex(), 3);
    ASSERT_TRUE(drag.insertionLineY());
    // Grabbed before the release, because the ghost and the line exist only while the drag runs.
    const QImage image = list.grab().toImage();
    shot("drag-handle.png");
    const int lineY = static_cast<int>(*drag.insertionLineY()) + 1;
    EXPECT_EQ(image.pixelColor(list.width() / 2, lineY), orveloAccent()) << "the insertion line";
    test::releaseAt(handle, onCanvas(handle, canvas, list.rowRect(3).center().y() - 5));
    // E goes from 5 to 3, and C and D each move down by one.
    EXPECT_EQ(names(), QStringList({"Opening Titles", "Act 1", "B", "E", "C", "D"}));
    EXPECT_FALSE(world.state.dragSourceIndex());
}

TEST_F(ListDrags, BodyDragOfTwoRowsDropsIntoTheFolder) {
    // The press lands on row 4 alone, but it is part of the selection, so the drag carries rows 3
    // and 4 together.
    world.playlist.setSelectedIndices({3, 4});
    PlaylistItemView* row = list.rowView(4);
    ASSERT_NE(row, nullptr);
    QWidget& canvas = *list.canvas();
    const QPointF start = row->rowLayout().bodyRect.center();
    test::pressAt(*row, start);
    // A short first move of 10 pixels gets the drag going; the second one carries it to the
    // folder.
    test::moveTo(*row, start + QPointF(0, 10));
    // The centre of a folder row means "into the folder", where a point near an edge could mean
    // the gap beside it.
    test::moveTo(*row, onCanvas(*row, canvas, list.rowRect(1).center().y()));
    EXPECT_EQ(world.state.dropTargetFolderIndex(), 1);
    EXPECT_EQ(world.state.dragSourceIndices(), std::vector<int>({3, 4}));
    shot("drag-body-into-folder.png");
    test::releaseAt(*row, onCanvas(*row, canvas, list.rowRect(1).center().y()));
    EXPECT_EQ(names(), QStringList({"Opening Titles", "Act 1", "B", "C", "D", "E"}));
    // The order of names is the same as before the drop, since C and D already followed B. Only
    // the membership shows that the two rows moved in.
    EXPECT_EQ(world.playlist.memberIndices(folder.id), QList<int>({2, 3, 4}));
}

TEST_F(ListDrags, SecondaryClickOpensTheRowsMenu) {
    test::NoDesktop desktop;
    RowMenuModel menus(world.services(), controller, desktop, {});
    RowMenuHook hook(list, menus);
    PlaylistItemView* row = list.rowView(1);
    ASSERT_NE(row, nullptr);
    const QPoint at = row->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
    // sendEvent returns once the row has handled the event, so the menu has to open without
    // blocking for it to be read on the next lines.
    QApplication::sendEvent(row, &event);
    QMenu* menu = list.canvas()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "---" : action->text());
    // The row is an expanded folder, so the last entry offers to collapse it.
    EXPECT_EQ(texts, QStringList({"Rename…", "Duplicate", "Delete", "---", "Collapse"}));
    menu->close();
}

}  // namespace
