/*
 * Runs a hold as a chain of one-shot tasks: a press schedules a tick, and each tick schedules the
 * next until the count completes. Releasing, hiding or switching the mode goes through reset(),
 * which cancels the pending tick. timer_ has a value only while a tick is pending, and ticks_
 * drives the painted fill.
 */
#include "syncui/HoldButton.h"

#include "settings/AppSettings.h"
#include "syncui/MirrorModeBannerRules.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvelo {
namespace {
constexpr double kHoldFillOpacity = 0.35;
}  // namespace

HoldButton::HoldButton(const QString& label, const QColor& tint, std::function<void()> action, AppSettings& settings,
                       QWidget* parent)
    : BarButton(label, false, std::move(action), parent), label_(label), tint_(tint), settings_(settings) {
    connect(&settings_.syncHoldToConfirm, &SettingBase::changed, this, &HoldButton::applyMode);
    applyMode();
}

HoldButton::~HoldButton() {
    // The pending task captures this, so it must not outlive the button.
    if (timer_) appScheduler().cancel(*timer_);
}

bool HoldButton::holdToConfirm() const { return settings_.syncHoldToConfirm.value(); }

void HoldButton::applyMode() {
    // The setting can change in the middle of a hold, which then ends without acting.
    reset();
    setText(holdToConfirm() ? label_ : withoutHoldSuffix(label_));
    updateGeometry();
}

void HoldButton::clickAction() {
    // In hold mode a click, such as one from the space bar, does nothing; only tick() runs the
    // action.
    if (!holdToConfirm()) runAction();
}

void HoldButton::mousePressEvent(QMouseEvent* event) {
    if (!holdToConfirm() || event->button() != Qt::LeftButton) {
        BarButton::mousePressEvent(event);
        return;
    }
    completedThisPress_ = false;
    // The base class does not see this press, so the pressed look is set here and undone on
    // release.
    setDown(true);
    start();
}

void HoldButton::mouseMoveEvent(QMouseEvent* event) {
    if (!holdToConfirm() || !(event->buttons() & Qt::LeftButton)) {
        BarButton::mouseMoveEvent(event);
        return;
    }
    start();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!holdToConfirm() || event->button() != Qt::LeftButton) {
        BarButton::mouseReleaseEvent(event);
        return;
    }
    setDown(false);
    completedThisPress_ = false;
    reset();
}

void HoldButton::start() {
    if (timer_ || completedThisPress_) return;
    timer_ = appScheduler().schedule(kTick, [this] { tick(); });
}

void HoldButton::tick() {
    // This task has already fired; its old id would make start() believe a tick is still pending.
    timer_.reset();
    if (++ticks_ >= kTicksToConfirm) {
        ticks_ = 0;
        completedThisPress_ = true;
        update();
        // Runs after the state is settled, because the action may take this button off the bar and
        // so lead to reset().
        runAction();
        return;
    }
    timer_ = appScheduler().schedule(kTick, [this] { tick(); });
    update();
}

void HoldButton::reset() {
    if (timer_) appScheduler().cancel(*timer_);
    timer_.reset();
    ticks_ = 0;
    update();
}

void HoldButton::hideEvent(QHideEvent* event) {
    BarButton::hideEvent(event);
    setDown(false);
    reset();
}

void HoldButton::paintEvent(QPaintEvent* event) {
    if (!holdToConfirm()) {
        BarButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (ticks_ > 0) {
        QColor fill = tint_;
        fill.setAlphaF(static_cast<float>(kHoldFillOpacity));
        // Leaves a pixel of bevel visible on each side. On a button 102 wide, tick 20 has progress
        // 0.5 and fills 50 of the 100 inside.
        const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.fillRect(QRectF(face.left(), face.top(), face.width() * progress(), face.height()), fill);
    }
    // Drawn after the fill, so that the tint does not cover the label.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

}  // namespace orvelo
