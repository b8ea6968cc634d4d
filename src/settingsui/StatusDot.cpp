/*
 * Paints a filled circle whose colour follows a live flag, and supplies the colours for status
 * texts. setLive stores a changed flag and requests a repaint; paintEvent asks color() afresh, so
 * the current palette is used at each paint.
 */
#include "settingsui/StatusDot.h"

#include <QPainter>

namespace orvelo {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(kDiameter, kDiameter); }

void StatusDot::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    update();
}

QColor StatusDot::color() const { return live_ ? liveGreen() : secondaryTextColor(*this); }

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(rect());
}

QColor liveGreen() { return {48, 209, 88}; }

QColor failureRed() { return {255, 69, 58}; }

QColor secondaryTextColor(const QWidget& widget) { return widget.palette().color(QPalette::PlaceholderText); }

}  // namespace orvelo
