/*
 * Keeps one placement, the fill rectangle and the thumb's centre, which tick() computes and the
 * paint event only reads. Activation starts the timer and ticks straight away; timeouts and
 * resizes tick again, and a repaint is asked for when the placement has changed. Deactivation
 * clears the placement, and without one the paint event draws nothing.
 */
#include "mainwindow/transport/PlayheadOverlay.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "mainwindow/transport/ScrubBar.h"
#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {
namespace {

// Below this the overlay has not been laid out yet and draws nothing.
constexpr double kLeastWidth = 8;
constexpr double kLeastHeight = 4;
constexpr double kFallbackRefreshHz = 60;

}  // namespace

PlayheadOverlay::PlayheadOverlay(FrameSource frameSource, QWidget* parent)
    : QWidget(parent), frameSource_(std::move(frameSource)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PlayheadOverlay::tick);
}

void PlayheadOverlay::setMarks(double maxFrame, std::optional<double> inFrame, std::optional<double> outFrame) {
    marks_.maxFrame = maxFrame;
    marks_.inFrame = inFrame;
    marks_.outFrame = outFrame;
}

void PlayheadOverlay::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active_) {
        timer_.start(refreshIntervalMs());
        tick();
        return;
    }
    timer_.stop();
    if (placement_) {
        placement_.reset();
        update();
    }
}

int PlayheadOverlay::refreshIntervalMs() const {
    const QScreen* shownOn = screen();
    const double hz = shownOn != nullptr && shownOn->refreshRate() > 1 ? shownOn->refreshRate() : kFallbackRefreshHz;
    // 60 Hz gives 16.67, rounded to 17 ms. The floor of 1 matters because a zero interval would
    // fire on every pass of the event loop.
    return std::max(1, int(std::lround(1000.0 / hz)));
}

void PlayheadOverlay::tick() {
    // A resize also calls tick(), and must not bring the playhead back while the overlay is
    // inactive.
    if (!active_) return;
    const double w = width();
    const double h = height();
    if (!(w > kLeastWidth && h > kLeastHeight)) return;
    ScrubGeometry geometry = marks_;
    geometry.width = w;
    const double frame = frameSource_ ? double(frameSource_()) : 0.0;
    const double fraction = std::clamp(frame / geometry.span(), 0.0, 1.0);
    const double playheadX = w * fraction;
    const double fillStart = geometry.fillStart();
    // The fill stops at OUT while the thumb may go on: with OUT at 250 and the playhead at 300 it
    // ends at 250. A playhead left of fillStart gives width 0 through the max below.
    const double fillEnd = std::min(geometry.hasRegion() ? geometry.outX() : w, playheadX);
    const Placement next{QRectF(fillStart, h / 2 - ScrubBar::kTrackHeight / 2, std::max(fillStart, fillEnd) - fillStart,
                                ScrubBar::kTrackHeight),
                         QPointF(playheadX, h / 2)};
    if (placement_ == next) return;
    placement_ = next;
    update();
}

void PlayheadOverlay::resizeEvent(QResizeEvent*) { tick(); }

void PlayheadOverlay::paintEvent(QPaintEvent*) {
    if (!placement_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPlayheadFill(painter, placement_->fill);
    paintPlayheadThumb(painter, placement_->thumbCentre);
}

}  // namespace orvelo
