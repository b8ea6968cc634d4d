#pragma once

// What the preview view shows: the drawable's size in pixels (set by the view on the main
// thread) and the last presented image (replaced from whichever thread draws). The view
// paints the presented image; presenting asks it to repaint.

#include <QImage>
#include <QSize>

#include <functional>
#include <mutex>

namespace orvelo {

class PreviewSurface {
public:
    explicit PreviewSurface(std::function<void()> repaintRequest) : repaintRequest_(std::move(repaintRequest)) {}

    QSize drawableSize() const;
    // Kept at least 1 × 1.
    void setDrawableSize(QSize size);

    // Replaces the shown image; returns the seconds spent waiting for the painter to let go.
    double present(QImage image);
    QImage presentedImage() const;

private:
    mutable std::mutex mutex_;
    QSize drawableSize_{1, 1};
    QImage presented_;
    std::function<void()> repaintRequest_;
};

}  // namespace orvelo
