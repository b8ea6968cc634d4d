#pragma once

// The hold-to-confirm bar button. With hold-to-confirm on (AppSettings.syncHoldToConfirm),
// pressing fills the face with the tint: every 0.05 s tick adds 0.025, and at 1.0 (a 2 s
// hold) the fill empties and the action runs; releasing earlier empties it and runs nothing.
// One press runs the action at most once: moving the pointer after completion, still
// pressed, does not start a new hold. With hold-to-confirm off it is a plain bar button
// whose label drops " (hold)" and a click runs the action.
//
// The ticks run on appScheduler(), the main loop's, which keeps firing while the pointer is
// pressed; tests step it.

#include "core/AppTime.h"
#include "syncui/BarButton.h"

#include <QColor>

#include <chrono>
#include <optional>

namespace orvelo {

class AppSettings;

class HoldButton final : public BarButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{50};
    static constexpr double kStep = 0.025;
    // 1.0 / kStep, counted whole so that the 40th tick completes whatever the sum rounds to.
    static constexpr int kTicksToConfirm = 40;

    HoldButton(const QString& label, const QColor& tint, std::function<void()> action, AppSettings& settings,
               QWidget* parent = nullptr);
    ~HoldButton() override;

    double progress() const { return ticks_ * kStep; }
    bool isHolding() const { return timer_.has_value(); }
    bool holdToConfirm() const;

protected:
    void clickAction() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A button taken off the bar mid-hold (the bar changed under the pointer) ends the hold
    // without acting.
    void hideEvent(QHideEvent* event) override;

private:
    void applyMode();
    void start();
    void tick();
    void reset();

    QString label_;
    QColor tint_;
    AppSettings& settings_;
    int ticks_ = 0;
    std::optional<Scheduler::TaskId> timer_;
    // The current press already ran the action.
    bool completedThisPress_ = false;
};

}  // namespace orvelo
