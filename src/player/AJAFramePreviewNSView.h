#pragma once

// The programme preview inside the main window: draws the frames the preview coordinator
// hands it (from its refresh thread) or redraws the last one when its size changes, and
// measures the rate and regularity of the frames it is asked to show.

#include <QWidget>

#include <atomic>
#include <mutex>

#include "player/EnginePicture.h"
#include "player/PreviewMetalRenderer.h"
#include "player/PreviewSurface.h"

namespace orvelo {

// (The name is the one the rest of the system knows; here it is a plain QWidget whose paint
// event draws, with QPainter, the image the renderer last presented.)
class AJAFramePreviewNSView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double observedFPS READ observedFPS NOTIFY observedFPSChanged)
    Q_PROPERTY(double smoothness READ smoothness NOTIFY smoothnessChanged)
public:
    explicit AJAFramePreviewNSView(QWidget* parent = nullptr);

    // Any thread. Draws `frame` unless it is the very picture drawn last; without a
    // frame, redraws the last one (nothing when there is none).
    void renderNow(const EnginePicture& frame = {});
    // Any thread, once after each presented frame.
    void recordFrameTiming();
    // The shown source changed: the rate measurement starts again.
    void restartFrameTiming();

    // True while the view is shown; the coordinator draws only then.
    bool isLive() const { return live_.load(); }
    // Reads and clears the renderer's longest present wait, under the render lock.
    double takeDrawableWaitMax();

    double observedFPS() const { return observedFPS_; }
    double smoothness() const { return smoothness_; }

signals:
    void observedFPSChanged();
    void smoothnessChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // True when the view's size in device pixels changed.
    bool updateDrawableSize();
    void publishTiming(double observedFPS, double smoothness);

    PreviewSurface surface_;
    std::mutex renderLock_;
    PreviewMetalRenderer renderer_;
    EnginePicture lastRawBuffer_;
    // Media-time bookkeeping of recordFrameTiming(), under renderLock_.
    double lastFrameAt_ = 0;
    double emaInterval_ = 0;
    double intervalVariance_ = 0;
    std::atomic<bool> live_{false};
    // Published on the main thread.
    double observedFPS_ = 0;
    double smoothness_ = 1;
};

}  // namespace orvelo
