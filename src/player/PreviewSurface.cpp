/*
 * Passes finished images from the drawing thread to the painter under one mutex.
 */
#include "player/PreviewSurface.h"

#include <algorithm>
#include <chrono>

namespace orvelo {

QSize PreviewSurface::pixelSize() const {
    std::lock_guard guard(mutex_);
    return pixelSize_;
}

void PreviewSurface::setPixelSize(QSize size) {
    std::lock_guard guard(mutex_);
    pixelSize_ = QSize(std::max(1, size.width()), std::max(1, size.height()));
}

double PreviewSurface::present(QImage image, uint64_t generation) {
    const auto waitStart = std::chrono::steady_clock::now();
    std::unique_lock guard(mutex_);
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - waitStart;
    // An equal generation still replaces the image; only a lower one is refused.
    if (generation < presentedGeneration_) return waited.count();
    presented_ = std::move(image);
    presentedGeneration_ = generation;
    // The mutex is not recursive, so a repaint handler calling presentedImage() directly would
    // deadlock if it were still held.
    guard.unlock();
    repaintRequest_();
    return waited.count();
}

QImage PreviewSurface::presentedImage() const {
    std::lock_guard guard(mutex_);
    // The copy shares its pixels, so the renderer sees the image as held until the painter drops
    // it.
    return presented_;
}

}  // namespace orvelo
