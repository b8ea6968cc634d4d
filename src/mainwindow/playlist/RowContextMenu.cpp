/*
 * Turns the row menu's entries into a QMenu in their given order, wiring each item to its entry's
 * action.
 */
#include "mainwindow/playlist/RowContextMenu.h"

#include <QMenu>

namespace orvelo {

QMenu* buildRowContextMenu(const std::vector<RowMenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // QMenu does not show the tooltips of its actions unless this is set.
    menu->setToolTipsVisible(true);
    for (const RowMenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        if (!entry.toolTip.isEmpty()) action->setToolTip(entry.toolTip);
        // An unset value gives a plain item; a set one gives a check mark, on or off.
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(*entry.checked);
        }
        if (entry.destructive) {
            QFont font = action->font();
            font.setWeight(QFont::DemiBold);
            action->setFont(font);
        }
        // The action is copied, so the entries may be gone while the menu is open.
        QObject::connect(action, &QAction::triggered, menu, [run = entry.action] {
            if (run) run();
        });
    }
    return menu;
}

}  // namespace orvelo
