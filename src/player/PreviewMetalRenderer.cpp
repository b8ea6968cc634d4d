#include "player/PreviewMetalRenderer.h"

#include <algorithm>

#include "player/PreviewImage.h"

namespace orvelo {

void PreviewMetalRenderer::render(const EnginePicture& frame, PreviewSurface& surface) {
    const EnginePicture* source = isDirectPreviewFormat(frame.pixelFormat()) ? &frame : fallback_.convert(frame);
    if (source == nullptr) return;
    QImage image = renderPreviewImage(*source, surface.pixelSize(), bandPool_.bands());
    if (image.isNull()) return;
    drawableWaitMax_ = std::max(drawableWaitMax_, surface.present(std::move(image)));
}

double PreviewMetalRenderer::takeDrawableWaitMax() {
    const double longest = drawableWaitMax_;
    drawableWaitMax_ = 0;
    return longest;
}

}  // namespace orvelo
