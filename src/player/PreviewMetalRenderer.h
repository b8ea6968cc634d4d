#pragma once

// Draws one engine frame onto the preview's surface, scaled to fit and centred on black.
// (The name is the one the rest of the system knows; here the drawing runs on the CPU.)
// Used by one thread at a time: the preview's render thread.

#include <QImage>

#include <array>
#include <cstdint>

#include "player/EnginePicture.h"
#include "player/PreviewBandPool.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewFallbackConverter.h"
#include "player/PreviewSurface.h"

namespace orvelo {

class PreviewMetalRenderer {
public:
    // Draws the frame and presents it with `generation`, or does nothing when it cannot be
    // drawn; the surface then keeps showing what it showed.
    void render(const EnginePicture& frame, PreviewSurface& surface, uint64_t generation);

    // Longest wait to present since the last call; reading it starts a new measurement.
    double takeDrawableWaitMax();

private:
    // An image of `size` that neither the surface nor a painter holds any more.
    QImage& freeImage(QSize size);

    PreviewFallbackConverter fallback_;
    PreviewBandPool bandPool_;
    PreviewBoxFilter boxFilter_;
    // One shown, one perhaps still being painted, one to draw into: a run of frames of one
    // size reuses them rather than allocating an image per frame.
    std::array<QImage, 3> images_;
    double drawableWaitMax_ = 0;
};

}  // namespace orvelo
