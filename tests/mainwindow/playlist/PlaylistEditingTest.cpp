// The editing parts attached to a real playlist column: the "Clear" button and a row's
// delete button reach their confirmations, answered in the operator's place, and a row
// built after attaching reports its drags to the reorder.

#include "AnsweringPicker.h"
#include "ColumnWorld.h"
#include "RowEvents.h"
#include "mainwindow/playlist/ConfirmationPresenter.h"
#include "mainwindow/playlist/DesktopServices.h"
#include "mainwindow/playlist/DragHandle.h"
#include "mainwindow/playlist/PlaylistEditing.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

using namespace orvelo;

namespace {

class AnsweringConfirmation final : public ConfirmationPresenter {
public:
    void confirm(const ConfirmationRequest& request, std::function<void(bool)> done) override {
        titles << request.title;
        pending = std::move(done);
    }
    void answer(bool confirmed) { std::exchange(pending, nullptr)(confirmed); }

    QStringList titles;
    std::function<void(bool)> pending;
};

class NoDesktop final : public DesktopServices {
public:
    void openUrl(const QUrl&) override {}
    void revealFile(const QString&) override {}
};

TEST(PlaylistEditing, ColumnButtonsAndDragsReachTheEditingParts) {
    test::ColumnWorld world;
    test::AnsweringPicker picker;
    AnsweringConfirmation confirmation;
    NoDesktop desktop;
    PlaylistSidebar sidebar{world.services(), picker};
    PlaylistEditing editing{world.services(), sidebar, confirmation, desktop, {}};
    sidebar.resize(420, 500);
    sidebar.show();
    world.world.settings.confirmBeforeDelete.set(true);
    world.playlist.setItems({world.clip("A.mov"), world.clip("B.mov"), world.clip("C.mov")});

    QTest::mouseClick(sidebar.clearButton(), Qt::LeftButton);
    ASSERT_EQ(confirmation.titles, QStringList({"Clear the entire playlist?"}));
    confirmation.answer(false);
    EXPECT_EQ(world.playlist.items().size(), 3);

    PlaylistList& list = *sidebar.list();
    DragHandle& handle = *list.rowView(2)->dragHandle();
    const QPointF grab = handle.rect().center();
    test::pressAt(handle, grab);
    const QPointF top = handle.mapFrom(list.canvas(), QPointF(handle.mapTo(list.canvas(), grab).x(), 2));
    test::moveTo(handle, top);
    test::releaseAt(handle, top);
    EXPECT_EQ(world.playlist.items()[0].displayName, "C");

    sidebar.controller().handleRemove(0);
    ASSERT_EQ(confirmation.titles.last(), "Remove this clip from the playlist?");
    confirmation.answer(true);
    EXPECT_EQ(world.playlist.items().size(), 2);
    EXPECT_EQ(world.playlist.items()[0].displayName, "A");
    EXPECT_FALSE(world.state.pendingDeleteIndex());
}

}  // namespace
