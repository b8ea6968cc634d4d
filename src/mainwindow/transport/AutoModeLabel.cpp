/*
 * Picks the badge's symbol and caption from one flag and leaves the active state to the base
 * class; a change of the flag updates the geometry as well as the picture, since the captions can
 * differ in width.
 */
#include "mainwindow/transport/AutoModeLabel.h"

#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {

AutoModeLabel::AutoModeLabel(QWidget* parent) : TransportBadgeButton(transport_colors::green(), parent) {}

void AutoModeLabel::setAutoState(bool active, bool first) {
    if (first_ != first) {
        first_ = first;
        updateGeometry();
        update();
    }
    setActive(active);
}

QString AutoModeLabel::symbolName() const {
    return first_ ? QStringLiteral("arrow.uturn.up") : QStringLiteral("arrowtriangle.forward.fill");
}

QString AutoModeLabel::caption() const { return first_ ? QStringLiteral("FIRST") : QStringLiteral("AUTO"); }

}  // namespace orvelo
