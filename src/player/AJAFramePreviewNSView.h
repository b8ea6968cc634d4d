#pragma once

// The programme preview inside the main window: has the frames the preview coordinator
// hands it (from its refresh thread) drawn on its render thread, or the last one redrawn
// when its size changes, and paints the finished image; it also measures the rate and
// regularity of the frames it is asked to show.

#include <QWidget>

#include <atomic>
#include <mutex>

#include "player/EnginePicture.h"
#include "player/PreviewRenderWorker.h"
#include "player/PreviewSurface.h"

namespace orvelo {

// (The name is the one the rest of the system knows; here it is a plain QWidget whose paint
// event draws, with QPainter, the image the render thread last presented.)
class AJAFramePreviewNSView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double observedFPS READ observedFPS NOTIFY observedFPSChanged)
    Q_PROPERTY(double smoothness READ smoothness NOTIFY smoothnessChanged)
public:
    explicit AJAFramePreviewNSView(QWidget* parent = nullptr);

    // Any thread; never waits for a draw. Has `frame` drawn unless it is the very picture
    // drawn last; without a frame, the last one redrawn (nothing when there is none).
    void renderNow(const EnginePicture& frame = {});
    // Returns once the frames handed to renderNow() so far are drawn and presented.
    void finishRendering() { worker_.finishRendering(); }
    // Any thread, once after each presented frame.
    void recordFrameTiming();
    // The shown source changed: the rate measurement starts again.
    void restartFrameTiming();

    // True while the view is shown; the coordinator draws only then.
    bool isLive() const { return live_.load(); }
    // Reads and clears the renderer's longest present wait.
    double takeDrawableWaitMax() { return worker_.takeDrawableWaitMax(); }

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
    EnginePicture lastRawBuffer_;  // under renderLock_, as is the request count
    uint64_t renderGeneration_ = 0;
    // Media-time bookkeeping of recordFrameTiming(), under renderLock_.
    double lastFrameAt_ = 0;
    double emaInterval_ = 0;
    double intervalVariance_ = 0;
    std::atomic<bool> live_{false};
    // Published on the main thread.
    double observedFPS_ = 0;
    double smoothness_ = 1;
    // Last, so that it stops before the surface it presents to goes.
    PreviewRenderWorker worker_{surface_};
};

}  // namespace orvelo
