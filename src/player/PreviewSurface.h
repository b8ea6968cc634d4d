#pragma once

// What the preview view shows: the view's size in device pixels (set by the view on the
// main thread) and the last presented image (replaced from the thread that draws). The
// view paints the presented image; presenting asks it to repaint. Each image carries the
// generation of the request it answers, so a late image never covers a newer one.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <mutex>

namespace orvelo {

class PreviewSurface {
public:
    explicit PreviewSurface(std::function<void()> repaintRequest) : repaintRequest_(std::move(repaintRequest)) {}

    QSize pixelSize() const;
    // Kept at least 1 × 1.
    void setPixelSize(QSize size);

    // Replaces the shown image unless it answers an older request than the one shown;
    // returns the seconds spent waiting for the painter to let go.
    double present(QImage image, uint64_t generation);
    QImage presentedImage() const;

private:
    mutable std::mutex mutex_;
    QSize pixelSize_{1, 1};
    QImage presented_;
    uint64_t presentedGeneration_ = 0;
    std::function<void()> repaintRequest_;
};

}  // namespace orvelo
