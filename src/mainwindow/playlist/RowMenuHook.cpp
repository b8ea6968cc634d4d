#include "mainwindow/playlist/RowMenuHook.h"

#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/RowContextMenu.h"
#include "mainwindow/playlist/RowMenuModel.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace orvelo {

RowMenuHook::RowMenuHook(PlaylistList& list, const RowMenuModel& menus)
    : QObject(&list), list_(list), canvas_(list.canvas()), menus_(menus) {
    canvas_->installEventFilter(this);
}

bool RowMenuHook::eventFilter(QObject* watched, QEvent* event) {
    // Only the canvas is asked about, not the list: the canvas outlives the list's own
    // destructor while the children go.
    if (event->type() != QEvent::ContextMenu || watched != canvas_) return false;
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    for (PlaylistItemView* row : list_.rowViews()) {
        if (!row->geometry().contains(menuEvent->pos())) continue;
        const int index = row->inputs().rowIndex;
        QMenu* menu = buildRowContextMenu(menus_.rowContextMenu(index, row->inputs().item), canvas_);
        menu->popup(menuEvent->globalPos());
        return true;
    }
    return false;
}

}  // namespace orvelo
