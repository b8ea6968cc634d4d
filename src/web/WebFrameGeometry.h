#pragma once

// Where a web page's snapshot is drawn in the engine's synth raster. Pure functions of
// sizes; any thread.

#include <QRect>
#include <QSize>

#include <optional>

namespace orvelo::WebFrameGeometry {

enum class Interpolation { None, Medium };

struct Placement {
    // In raster pixels, row 0 at the top (as the frame lies in memory).
    QRect drawn;
    // The raster is filled with opaque black before drawing: the image leaves bars.
    bool blackBars = false;
    Interpolation interpolation = Interpolation::Medium;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// How an image of `image` pixels is drawn into a raster of `raster` pixels: stretched over
// the whole raster when both sides are within 2 pixels of it (a snapshot requested at the
// raster's width comes back a pixel or two off), otherwise fitted inside it with its aspect
// kept and centred. None when either size has a side of 0 or less: nothing can be drawn.
std::optional<Placement> placement(QSize image, QSize raster);

}  // namespace orvelo::WebFrameGeometry
