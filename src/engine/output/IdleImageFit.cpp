/*
 * Has the file rendered at the bitmap's own size, then copies it over row by row while changing
 * BGRA to RGBA. Black is filled in before anything can fail, so each early return leaves a
 * complete picture.
 */
#include "engine/output/IdleImageFit.h"

#include "engine/base/PixelBuffer.h"
#include "engine/media/StillImageRenderer.h"
#include "log/Log.h"

namespace orvelo::engine {

bool drawIdleImageFitted(const std::string& path, const RgbaBitmap& bitmap, const IdleImageLogText& logText) {
    fillOpaque(bitmap, 0, 0, 0);
    if (path.empty() || bitmap.width < 1 || bitmap.height < 1) return false;
    std::string error;
    const RetainedPixelBuffer picture = renderImageBGRA(path, bitmap.width, bitmap.height, &error);
    if (!picture) {
        log::warning(logText.tag, logText.canvasFailed);
        return false;
    }
    // A picture can come back together with an error text; it is refused before any pixel is
    // copied.
    if (!error.empty()) {
        log::warning(logText.tag, logText.loadFailedBefore + path + logText.loadFailedAfter);
        return false;
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* from = picture->row(y);
        uint8_t* to = bitmap.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x, from += 4, to += 4) {
            // Red and blue change places and alpha is forced opaque: bytes 10, 20, 30, 0 become
            // 30, 20, 10, 255.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
    return true;
}

}  // namespace orvelo::engine
