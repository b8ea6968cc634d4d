#include "player/PreviewMetalRenderer.h"

#include <algorithm>

#include "player/PreviewImage.h"

namespace orvelo {

void PreviewMetalRenderer::render(const EnginePicture& frame, PreviewSurface& surface, uint64_t generation) {
    const EnginePicture* source = isDirectPreviewFormat(frame.pixelFormat()) ? &frame : fallback_.convert(frame);
    if (source == nullptr) return;
    QImage& image = freeImage(surface.pixelSize());
    if (image.isNull() || !drawPreviewImage(*source, image, boxFilter_, bandPool_.bands())) return;
    drawableWaitMax_ = std::max(drawableWaitMax_, surface.present(image, generation));
}

double PreviewMetalRenderer::takeDrawableWaitMax() {
    const double longest = drawableWaitMax_;
    drawableWaitMax_ = 0;
    return longest;
}

QImage& PreviewMetalRenderer::freeImage(QSize size) {
    const auto isFree = [](const QImage& image) { return image.isNull() || image.isDetached(); };
    auto sized = std::find_if(images_.begin(), images_.end(),
                              [&](const QImage& image) { return image.size() == size && isFree(image); });
    if (sized == images_.end()) {
        sized = std::find_if(images_.begin(), images_.end(), isFree);
        // Every image still held (a painter kept two): the oldest is left to its holders.
        if (sized == images_.end()) sized = images_.begin();
        *sized = QImage(size, QImage::Format_RGB32);
    }
    // The last holder may have let go on another thread. Taking and dropping a reference is
    // a read-modify-write of the count it released, so its reads of the pixels come before
    // the writes that follow.
    { const QImage acquired = *sized; }
    return *sized;
}

}  // namespace orvelo
