#pragma once

// What the preview view shows: the view's size in device pixels (set by the view on the
// main thread) and the last presented image (replaced from whichever thread draws). The
// view paints the presented image; presenting asks it to repaint.

#include <QImage>
#include <QSize>

#include <functional>
#include <mutex>

namespace orvelo {

class PreviewSurface {
public:
    explicit PreviewSurface(std::function<void()> repaintRequest) : repaintRequest_(std::move(repaintRequest)) {}

    QSize pixelSize() const;
    // Kept at least 1 × 1.
    void setPixelSize(QSize size);

    // Replaces the shown image; returns the seconds spent waiting for the painter to let go.
    double present(QImage image);
    QImage presentedImage() const;

private:
    mutable std::mutex mutex_;
    QSize pixelSize_{1, 1};
    QImage presented_;
    std::function<void()> repaintRequest_;
};

}  // namespace orvelo
