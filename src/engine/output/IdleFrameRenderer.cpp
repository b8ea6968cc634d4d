#include "engine/output/IdleFrameRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/output/IdleImageFit.h"
#include "engine/output/OrveloLogo.h"
#include "engine/output/RgbaToV210.h"

namespace orvelo::engine {
namespace {

// Two pixels' worth of v210 words, little-endian: Cb 512, Y 64, Cr 512 | Y 64, Cb 512, Y 64.
constexpr uint32_t kBlackWords[4] = {0x20010200u, 0x04080040u, 0x20010200u, 0x04080040u};

bool rasterFits(const IdleFrameRaster& raster) {
    return raster.width > 0 && raster.height > 0 && raster.width % 2 == 0 &&
           raster.rowBytes >= uint32_t((raster.width + 5) / 6) * 16 &&
           raster.frameBytes >= size_t(raster.rowBytes) * size_t(raster.height);
}

// Draws on an opaque black canvas of the raster and packs it into the frame; false when
// nothing was drawn and the frame should be black.
template <typename Draw>
bool packDrawn(const IdleFrameRaster& raster, std::vector<uint8_t>& frame, Draw draw) {
    std::vector<uint8_t> pixels(size_t(raster.width) * size_t(raster.height) * 4);
    const RgbaBitmap canvas{pixels.data(), size_t(raster.width) * 4, raster.width, raster.height};
    fillOpaque(canvas, 0, 0, 0);
    if (!draw(canvas)) return false;
    packRGBAToV210(pixels.data(), uint32_t(raster.width), uint32_t(raster.height), frame.data(), raster.rowBytes);
    return true;
}

bool packPictureFile(const std::string& path, const IdleFrameRaster& raster, std::vector<uint8_t>& frame,
                     const IdleImageLogText& logText) {
    return packDrawn(raster, frame,
                     [&](const RgbaBitmap& canvas) { return drawIdleImageFitted(path, canvas, logText); });
}

}  // namespace

void fillV210Black(uint8_t* frame, size_t bytes) {
    for (size_t offset = 0; offset < bytes; offset += sizeof kBlackWords)
        std::memcpy(frame + offset, kBlackWords, std::min(sizeof kBlackWords, bytes - offset));
}

const char* renderIdleFrame(const IdlePictureChoice& choice, const IdleFrameRaster& raster, std::vector<uint8_t>& frame,
                            const IdleImageLogText& logText) {
    frame.assign(raster.frameBytes, 0);
    const char* label = "black";
    bool drawn = false;
    if (!choice.holdImagePath.empty()) {
        label = "hold-still";
        drawn = rasterFits(raster) && packPictureFile(choice.holdImagePath, raster, frame, logText);
    } else if (choice.kind == DeviceIdleKind::Image) {
        label = "image";
        drawn = rasterFits(raster) && packPictureFile(choice.imagePath, raster, frame, logText);
    } else if (choice.kind == DeviceIdleKind::Text) {
        // The text given with the kind is kept by the sink but not drawn: the logo stands for it.
        label = "text";
        drawn = rasterFits(raster) && packDrawn(raster, frame, [](const RgbaBitmap& canvas) {
                    drawOrveloLogoCentered(canvas);
                    return true;
                });
    }
    if (!drawn) fillV210Black(frame.data(), frame.size());
    return label;
}

}  // namespace orvelo::engine
