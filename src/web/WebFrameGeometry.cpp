#include "web/WebFrameGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvelo::WebFrameGeometry {

namespace {

constexpr int kStretchTolerance = 2;

// Nearest integer, halves away from zero.
int roundedPixels(double value) { return static_cast<int>(std::lround(value)); }

QRect fitted(QSize image, QSize raster) {
    const double scale = std::min(double(raster.width()) / image.width(), double(raster.height()) / image.height());
    const int width = roundedPixels(scale * image.width());
    const int height = roundedPixels(scale * image.height());
    const int x = roundedPixels((raster.width() - width) * 0.5);
    // Centred measuring from the bottom edge, so an odd leftover puts the extra row of
    // black below the image.
    const int bottom = roundedPixels((raster.height() - height) * 0.5);
    return QRect(x, raster.height() - height - bottom, width, height);
}

}  // namespace

std::optional<Placement> placement(QSize image, QSize raster) {
    if (raster.width() <= 0 || raster.height() <= 0 || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const QRect whole(QPoint(0, 0), raster);
    const bool nearRaster = std::abs(image.width() - raster.width()) <= kStretchTolerance &&
                            std::abs(image.height() - raster.height()) <= kStretchTolerance;
    const QRect drawn = nearRaster ? whole : fitted(image, raster);
    return Placement{drawn, drawn != whole, drawn.size() == image ? Interpolation::None : Interpolation::Medium};
}

}  // namespace orvelo::WebFrameGeometry
