#include "mainwindow/playlist/RowMenuHook.h"

#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/RowContextMenu.h"
#include "mainwindow/playlist/RowMenuModel.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace orvelo {

RowMenuHook::RowMenuHook(PlaylistList& list, const RowMenuModel& menus) : QObject(&list), list_(list), menus_(menus) {
    list.canvas()->installEventFilter(this);
}

bool RowMenuHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_.canvas() || event->type() != QEvent::ContextMenu) return false;
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    for (PlaylistItemView* row : list_.rowViews()) {
        if (!row->geometry().contains(menuEvent->pos())) continue;
        const int index = row->inputs().rowIndex;
        QMenu* menu = buildRowContextMenu(menus_.rowContextMenu(index, row->inputs().item), list_.canvas());
        menu->popup(menuEvent->globalPos());
        return true;
    }
    return false;
}

}  // namespace orvelo
