#include "mainwindow/playlist/PlaylistEditing.h"

#include "mainwindow/playlist/AvailabilitySweep.h"
#include "mainwindow/playlist/DragOverlayView.h"
#include "mainwindow/playlist/InfoPanel.h"
#include "mainwindow/playlist/PlaylistConfirmations.h"
#include "mainwindow/playlist/PlaylistDragController.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/playlist/RowMenuHook.h"

namespace orvelo {

PlaylistEditing::PlaylistEditing(PlaylistColumnServices services, PlaylistSidebar& sidebar,
                                 ConfirmationPresenter& presenter, DesktopServices& desktop, RowMenuActions menuActions,
                                 QObject* parent)
    : QObject(parent), commits_(new PlaylistEditCommits(services, this)),
      drag_(new PlaylistDragController(services, this)),
      menus_(std::make_unique<RowMenuModel>(services, sidebar.controller(), desktop, std::move(menuActions))),
      sweep_(new AvailabilitySweep(services.playlist, nullptr, this)) {
    new PlaylistConfirmations(services, *commits_, presenter, this);
    PlaylistList& list = *sidebar.list();
    PlaylistDragController* drag = drag_;
    list.setDragHandlers({
        [drag](int index, const RowDragValue& value) { drag->handleDragChanged(index, value); },
        [drag](int index, const RowDragValue& value) { drag->handleDragEnded(index, value); },
        [drag](int index, const RowDragValue& value) { drag->handleRowDragChanged(index, value); },
        [drag](int, const RowDragValue& value) { drag->handleRowDragEnded(value); },
    });
    new DragOverlayView(services.state, services.playlist, *drag_, list.canvas());
    new RowMenuHook(list, *menus_);
    infoPanel_ = sidebar.infoPanel();
    infoPanel_->setEditWebPage([menus = menus_.get()](const PlaylistItem& row) { menus->beginEditWebPage(row); });
    sweep_->start();
}

PlaylistEditing::~PlaylistEditing() {
    if (infoPanel_) infoPanel_->setEditWebPage(nullptr);
}

}  // namespace orvelo
