#pragma once

// Draws a row menu's entries as a QMenu: separators, check marks, disabled items, and the
// destructive items in bold, with the tooltips of the items not available yet.

#include "mainwindow/playlist/RowMenuModel.h"

class QMenu;
class QWidget;

namespace orvelo {

// The menu deletes itself once closed.
QMenu* buildRowContextMenu(const std::vector<RowMenuEntry>& entries, QWidget* parent);

}  // namespace orvelo
