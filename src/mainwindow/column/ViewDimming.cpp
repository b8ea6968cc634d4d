#include "mainwindow/column/ViewDimming.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace orvelo {

void setDimmed(QWidget* widget, bool dimmed, double opacity) {
    widget->setEnabled(!dimmed);
    setFaded(widget, dimmed, opacity);
}

void setFaded(QWidget* widget, bool faded, double opacity) {
    if (!faded) {
        // No effect at all while undimmed: an effect repaints everything under it off screen.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace orvelo
