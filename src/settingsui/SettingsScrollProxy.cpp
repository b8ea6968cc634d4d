#include "settingsui/SettingsScrollProxy.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orvelo {
namespace {

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

// The ease-in-out timing curve of the platform's animations: a cubic Bézier through
// (0.42, 0) and (0.58, 1), slow at both ends.
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

SettingsScrollProxy::SettingsScrollProxy(QWidget* inside, QObject* parent)
    : QObject(parent), area_(enclosingScrollArea(inside)) {}

void SettingsScrollProxy::scrollTo(const QWidget& target) {
    if (!area_ || !area_->widget() || !area_->widget()->isAncestorOf(&target)) return;
    QScrollBar* bar = area_->verticalScrollBar();
    const int top = target.mapTo(area_->widget(), QPoint(0, 0)).y();
    const int destination = std::clamp(top, bar->minimum(), bar->maximum());
    if (animation_) animation_->stop();
    // Owned by the scroll bar, so that it ends with it.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kScrollDurationMs);
    animation->setEasingCurve(easeInOut());
    animation->setStartValue(bar->value());
    animation->setEndValue(destination);
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace orvelo
