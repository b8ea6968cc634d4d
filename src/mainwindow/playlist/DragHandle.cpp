/*
 * Paints a three-bar grip and turns mouse events into drag reports. A left press stores the
 * starting point, moves report once the threshold is passed, and the release reports the end if a
 * drag had begun. A plain click reports nothing.
 */
#include "mainwindow/playlist/DragHandle.h"

#include "mainwindow/playlist/RowLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvelo {

namespace {
constexpr double kBarsWidth = 14.0;
constexpr double kBarsHeight = 18.0;
constexpr double kBarThickness = 1.5;
constexpr double kBarSpacing = 2.0;
constexpr int kHandlePadX = 6;
constexpr int kHandlePadY = 8;
}  // namespace

DragHandle::DragHandle(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    // 14 + 2 * 6 by 18 + 2 * 8 gives a grip of 26 by 34.
    resize(sizeHint());
}

QSize DragHandle::sizeHint() const {
    return QSize(int(kBarsWidth) + 2 * kHandlePadX, int(kBarsHeight) + 2 * kHandlePadY);
}

void DragHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor bar = rowcolor::secondary();
    bar.setAlphaF(float(bar.alphaF() * (isHovering_ ? 0.95 : 0.5)));
    // Three bars and two gaps make 8.5, so in a height of 34 the first bar starts at 12.75.
    const double stackHeight = 3 * kBarThickness + 2 * kBarSpacing;
    const double left = (width() - kBarsWidth) / 2;
    double y = (height() - stackHeight) / 2;
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(QRectF(left, y, kBarsWidth, kBarThickness), bar);
        y += kBarThickness + kBarSpacing;
    }
}

void DragHandle::setHovering(bool hovering) {
    if (isHovering_ == hovering) return;
    isHovering_ = hovering;
    update();
}

void DragHandle::enterEvent(QEnterEvent*) { setHovering(true); }
void DragHandle::leaveEvent(QEvent*) { setHovering(false); }

// mapTo needs the space to be an ancestor of the handle. If that widget is gone, the point stays
// in the handle's own coordinates.
QPointF DragHandle::inSpace(const QPointF& local) const {
    return coordinateSpace_ ? mapTo(coordinateSpace_.data(), local) : local;
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedAt_ = inSpace(event->position());
    dragging_ = false;
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    const RowDragValue value{*pressedAt_, inSpace(event->position())};
    const QPointF moved = value.translation();
    // A move by (3, 3) is about 4.24 long and starts the drag. Once started, moves closer to the
    // press are reported too.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < kMinimumDragDistance) return;
    dragging_ = true;
    if (onDragChanged) onDragChanged(value);
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    // Built before the reset, as it reads the stored press.
    const RowDragValue value{*pressedAt_, inSpace(event->position())};
    pressedAt_.reset();
    if (dragging_ && onDragEnded) onDragEnded(value);
    dragging_ = false;
}

}  // namespace orvelo
