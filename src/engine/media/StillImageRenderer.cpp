#include "engine/media/StillImageRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/base/FfmpegPointers.h"
#include "engine/base/FourCC.h"
#include "engine/media/StillDecoder.h"
#include "engine/picture/ImageOrientation.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kDefaultWidth = 1920;
constexpr int32_t kDefaultHeight = 1080;
// B, G, R, A bytes of opaque black, read as one little-endian word.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// FFmpeg's older full-range layouts, named as their plain twins with the range apart.
AVPixelFormat withoutRangeAlias(AVPixelFormat layout, bool& fullRange) {
    switch (layout) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    default: return layout;
    }
}

int swsColourspaceOf(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;  // still images are coded BT.601 unless they say otherwise
    }
}

struct Placement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The image's shape as shown: its pixel aspect applied, its sides swapped when it is
// turned a quarter.
struct ShownShape {
    double width = 0;
    double height = 0;
};

ShownShape shownShape(const AVFrame& image, ImageOrientation orientation) {
    double storedWidth = image.width;
    const AVRational aspect = image.sample_aspect_ratio;
    if (aspect.num > 0 && aspect.den > 0) storedWidth *= av_q2d(aspect);
    if (orientation.transposed) return {double(image.height), storedWidth};
    return {storedWidth, double(image.height)};
}

// The largest rectangle of the shown shape inside the raster, centred.
Placement fit(ShownShape shape, int32_t width, int32_t height) {
    const double scale = std::min(width / shape.width, height / shape.height);
    Placement placement;
    placement.width = std::clamp(int32_t(std::lround(shape.width * scale)), 1, width);
    placement.height = std::clamp(int32_t(std::lround(shape.height * scale)), 1, height);
    placement.x = (width - placement.width) / 2;
    placement.y = (height - placement.height) / 2;
    return placement;
}

// Scales the whole image, as stored, into the `width` × `height` 32BGRA area at `target`.
bool drawScaled(const AVFrame& image, uint8_t* target, size_t bytesPerRow, int32_t width, int32_t height) {
    bool fullRange = image.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat layout = withoutRangeAlias(AVPixelFormat(image.format), fullRange);
    std::unique_ptr<SwsContext, ScalerFree> scaler(
        sws_getContext(image.width, image.height, layout, width, height, AV_PIX_FMT_BGRA,
                       SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    const int* table = sws_getCoefficients(swsColourspaceOf(image.colorspace));
    sws_setColorspaceDetails(scaler.get(), table, fullRange, table, 1, 0, 1 << 16, 1 << 16);
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {int(bytesPerRow), 0, 0, 0};
    return sws_scale(scaler.get(), image.data, image.linesize, 0, image.height, planes, strides) == height;
}

// Draws the image upright into its placement; one that must be turned is scaled at its
// stored orientation first, then copied across turned.
bool drawUpright(const AVFrame& image, ImageOrientation orientation, PixelBuffer& picture, const Placement& placement) {
    uint8_t* corner = picture.row(placement.y) + size_t(placement.x) * 4;
    if (orientation.isUpright())
        return drawScaled(image, corner, picture.bytesPerRow(), placement.width, placement.height);
    const int32_t storedWidth = orientation.transposed ? placement.height : placement.width;
    const int32_t storedHeight = orientation.transposed ? placement.width : placement.height;
    const RetainedPixelBuffer stored =
        RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, storedWidth, storedHeight));
    if (!stored || !drawScaled(image, stored->row(0), stored->bytesPerRow(), storedWidth, storedHeight)) return false;
    copyOriented(stored->row(0), stored->bytesPerRow(), storedWidth, storedHeight, corner, picture.bytesPerRow(),
                 orientation);
    return true;
}

// Source-over onto the black beneath: colour scaled by alpha, then opaque. Pictures
// without alpha come out of the scaler opaque and stay as they are.
void composeOverBlack(PixelBuffer& picture, const Placement& placement) {
    for (int32_t line = placement.y; line < placement.y + placement.height; ++line) {
        uint8_t* pixel = picture.row(line) + size_t(placement.x) * 4;
        for (int32_t column = 0; column < placement.width; ++column, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 255) continue;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = uint8_t((pixel[channel] * alpha + 127) / 255);
            pixel[3] = 255;
        }
    }
}

void fillOpaqueBlack(PixelBuffer& picture) {
    for (int32_t line = 0; line < picture.height(); ++line) {
        auto* words = reinterpret_cast<uint32_t*>(picture.row(line));
        std::fill(words, words + picture.width(), kOpaqueBlack);
    }
}

// The image's size as shown: its sides swapped when its orientation turns it a quarter.
void shownSize(const DecodedStill& image, int32_t& width, int32_t& height) {
    const bool turnedQuarter = orientationOf(*image.picture).transposed;
    width = turnedQuarter ? image.height : image.width;
    height = turnedQuarter ? image.width : image.height;
}

// Draws the image upright into its placement in `picture`, over black; false when it
// could not be drawn.
bool drawOverBlack(const AVFrame& image, PixelBuffer& picture, const Placement& placement) {
    if (!drawUpright(image, orientationOf(image), picture, placement)) return false;
    composeOverBlack(picture, placement);
    return true;
}

}  // namespace

RenderedStill renderStill(const std::string& imagePath, int32_t width, int32_t height) {
    if (width < 1) width = kDefaultWidth;
    if (height < 1) height = kDefaultHeight;
    RenderedStill still;
    DecodedStill image;
    if (!imagePath.empty()) {
        image = decodeStill(imagePath, width, height);
        still.error = image.error;
        if (image.picture) shownSize(image, still.shownWidth, still.shownHeight);
    }
    still.picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, width, height));
    if (!still.picture) return still;
    fillOpaqueBlack(*still.picture);
    if (image.picture) {
        const AVFrame& frame = *image.picture;
        const Placement placement = fit(shownShape(frame, orientationOf(frame)), width, height);
        if (!drawOverBlack(frame, *still.picture, placement)) still.error = unreadableStillText(imagePath);
    }
    if (!still.error.empty()) fillOpaqueBlack(*still.picture);
    return still;
}

RetainedPixelBuffer renderImageBGRA(const std::string& imagePath, int32_t width, int32_t height,
                                    std::string* errorText) {
    RenderedStill still = renderStill(imagePath, width, height);
    if (errorText != nullptr) *errorText = still.picture ? still.error : std::string();
    return std::move(still.picture);
}

RetainedPixelBuffer renderStillThumbnail(const std::string& imagePath, int32_t maxWidth, int32_t maxHeight,
                                         std::string& error) {
    DecodedStill image = decodeStill(imagePath, maxWidth, maxHeight);
    error = image.error;
    if (!image.picture) return {};
    const AVFrame& frame = *image.picture;
    ShownShape shape = shownShape(frame, orientationOf(frame));
    // Never enlarged: a small image stays its own size.
    const double scale = std::min({1.0, maxWidth / shape.width, maxHeight / shape.height});
    const Placement placement = fit(shape, std::clamp(int32_t(std::lround(shape.width * scale)), 1, maxWidth),
                                    std::clamp(int32_t(std::lround(shape.height * scale)), 1, maxHeight));
    RetainedPixelBuffer picture =
        RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, placement.width, placement.height));
    if (picture) fillOpaqueBlack(*picture);
    if (!picture || !drawOverBlack(frame, *picture, placement)) {
        error = unreadableStillText(imagePath);
        return {};
    }
    return picture;
}

}  // namespace orvelo::engine
