#pragma once

// Draws one engine frame onto the preview's surface, scaled to fit and centred on black.
// (The name is the one the rest of the system knows; here the drawing runs on the CPU.)
// Used under the view's render lock only.

#include "player/EnginePicture.h"
#include "player/PreviewBandPool.h"
#include "player/PreviewFallbackConverter.h"
#include "player/PreviewSurface.h"

namespace orvelo {

class PreviewMetalRenderer {
public:
    // Draws and presents the frame, or does nothing when it cannot be drawn; the surface
    // then keeps showing what it showed.
    void render(const EnginePicture& frame, PreviewSurface& surface);

    // Longest wait to present since the last call; reading it starts a new measurement.
    double takeDrawableWaitMax();

private:
    PreviewFallbackConverter fallback_;
    PreviewBandPool bandPool_;
    double drawableWaitMax_ = 0;
};

}  // namespace orvelo
