/*
 * Passes pictures from the calling thread to the render worker and paints what the surface last
 * presented. renderNow() and the timing fields share renderLock_, while the published rate and
 * smoothness change only on the widget's own thread. A resize or screen change first updates the
 * surface's pixel size, then asks for the last picture again.
 */
#include "player/AJAFramePreviewNSView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/AppTime.h"

namespace orvelo {
namespace {

double mediaTimeSeconds() { return std::chrono::duration<double>(appClock().now()).count(); }

}  // namespace

AJAFramePreviewNSView::AJAFramePreviewNSView(QWidget* parent)
    : QWidget(parent), surface_([this] {
          // Presents come from the refresh thread; painting belongs to the main thread.
          QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
      }) {
    // Qt no longer clears the background, so paintEvent() has to cover the whole rectangle, with
    // black until an image exists.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateDrawableSize();
}

void AJAFramePreviewNSView::renderNow(const EnginePicture& frame) {
    std::lock_guard guard(renderLock_);
    // An empty frame skips the duplicate test, which is how a resize gets the same picture drawn
    // again.
    if (frame) {
        if (frame.handle() == lastRawBuffer_.handle()) return;
        lastRawBuffer_ = frame;
    }
    if (lastRawBuffer_) worker_.submit(lastRawBuffer_, ++renderGeneration_);
}

void AJAFramePreviewNSView::recordFrameTiming() {
    const double now = mediaTimeSeconds();
    std::unique_lock guard(renderLock_);
    const double previousFrameAt = lastFrameAt_;
    lastFrameAt_ = now;
    if (previousFrameAt <= 0) return;
    const double interval = now - previousFrameAt;
    if (emaInterval_ == 0) {
        emaInterval_ = interval;
        intervalVariance_ = 0;
    } else {
        const double previous = emaInterval_;
        intervalVariance_ = 0.2 * std::abs(interval - previous) + 0.8 * intervalVariance_;
        emaInterval_ = previous + 0.2 * (interval - previous);
    }
    if (emaInterval_ <= 0) return;
    const double fps = 1.0 / emaInterval_;
    const double regularity = std::clamp(1.0 - 2.0 * intervalVariance_ / emaInterval_, 0.0, 1.0);
    // On the widget's own thread publishing runs at once, and a slot that called renderNow() would
    // deadlock on a lock still held here.
    guard.unlock();
    publishTiming(fps, regularity);
}

void AJAFramePreviewNSView::restartFrameTiming() {
    std::lock_guard guard(renderLock_);
    lastFrameAt_ = 0;
    emaInterval_ = 0;
    intervalVariance_ = 0;
}

void AJAFramePreviewNSView::publishTiming(double observedFPS, double smoothness) {
    QMetaObject::invokeMethod(
        this,
        [this, observedFPS, smoothness] {
            if (observedFPS != observedFPS_) {
                observedFPS_ = observedFPS;
                emit observedFPSChanged();
            }
            if (smoothness != smoothness_) {
                smoothness_ = smoothness;
                emit smoothnessChanged();
            }
        },
        Qt::AutoConnection);
}

bool AJAFramePreviewNSView::updateDrawableSize() {
    const double scale = devicePixelRatioF();
    // Rounds to device pixels, so a width of 333 at scale 1.5 becomes 500; the floor of 1 keeps a
    // collapsed widget from asking for an empty surface.
    const QSize target(std::max(1, int(std::lround(scale * width()))), std::max(1, int(std::lround(scale * height()))));
    if (target == surface_.pixelSize()) return false;
    surface_.setPixelSize(target);
    return true;
}

bool AJAFramePreviewNSView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Moved to a screen of another pixel density: redrawn at the new pixel size even
    // when the widget's own size is unchanged.
    if (event->type() == QEvent::ScreenChangeInternal) {
        updateDrawableSize();
        renderNow();
    }
    return handled;
}

void AJAFramePreviewNSView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage image = surface_.presentedImage();
    if (image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Drawing into the full rectangle stretches an image of the old size until the worker presents
    // one at the new size.
    painter.drawImage(rect(), image);
}

void AJAFramePreviewNSView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The last frame is redrawn at the new size at once rather than at the next frame.
    if (updateDrawableSize()) renderNow();
}

void AJAFramePreviewNSView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    live_ = true;
}

void AJAFramePreviewNSView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    live_ = false;
}

}  // namespace orvelo
