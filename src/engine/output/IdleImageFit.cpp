#include "engine/output/IdleImageFit.h"

#include "engine/PixelBuffer.h"
#include "engine/StillImageRenderer.h"
#include "log/Log.h"

namespace orvelo::engine {

bool drawIdleImageFitted(const std::string& path, const RgbaBitmap& bitmap) {
    fillOpaque(bitmap, 0, 0, 0);
    if (path.empty() || bitmap.width < 1 || bitmap.height < 1) return false;
    std::string error;
    const RetainedPixelBuffer picture = renderImageBGRA(path, bitmap.width, bitmap.height, &error);
    if (!picture) {
        log::line("AJA-SINK", "idle image: bitmap context creation failed \u2014 falling back to black");
        return false;
    }
    if (!error.empty()) {
        log::line("AJA-SINK",
                  log::format("idle image: failed to load '%s' \u2014 falling back to black", path.c_str()));
        return false;
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* from = picture->row(y);
        uint8_t* to = bitmap.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
    return true;
}

}  // namespace orvelo::engine
