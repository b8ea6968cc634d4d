#include "mainwindow/playlist/SplitDivider.h"

#include "mainwindow/playlist/SidebarDividerDrag.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvelo {

namespace {
constexpr double kMinimumDragDistance = 1.0;
}  // namespace

SplitDivider::SplitDivider(SidebarDividerDrag& drag, std::function<double()> totalWidth, QWidget* parent)
    : QWidget(parent), drag_(drag), totalWidth_(std::move(totalWidth)) {
    setFixedWidth(kHitWidth);
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SplitDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), palette().color(QPalette::Mid));
}

void SplitDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedAtX_ = event->globalPosition().x();
    dragging_ = false;
}

void SplitDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAtX_) return;
    const double translation = event->globalPosition().x() - *pressedAtX_;
    if (!dragging_ && std::abs(translation) < kMinimumDragDistance) return;
    dragging_ = true;
    drag_.dragChanged(totalWidth_(), translation);
}

void SplitDivider::mouseReleaseEvent(QMouseEvent*) {
    if (!pressedAtX_) return;
    pressedAtX_.reset();
    if (dragging_) drag_.dragEnded();
    dragging_ = false;
}

}  // namespace orvelo
