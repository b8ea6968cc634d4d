/*
 * Disables a menu action or widget and explains why in its tooltip, using one shared text.
 */
#include "ui/NotAvailableYet.h"

#include <QAction>
#include <QWidget>

namespace orvelo {

QString notAvailableYetText() { return QStringLiteral("Not available yet."); }

void markNotAvailableYet(QAction& action) {
    action.setEnabled(false);
    action.setToolTip(notAvailableYetText());
}

void markNotAvailableYet(QWidget& widget) {
    widget.setEnabled(false);
    // A tooltip "Record" becomes two lines, "Record" first; an empty one gets no leading line
    // break.
    const QString name = widget.toolTip();
    widget.setToolTip(name.isEmpty() ? notAvailableYetText() : name + QLatin1Char('\n') + notAvailableYetText());
}

}  // namespace orvelo
