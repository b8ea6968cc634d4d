/*
 * Converts packed pictures of three pixel formats to BGRA of the same size through libswscale. The
 * scaling context and the target buffer are both kept between calls and replaced when the picture
 * no longer fits them. The result points to that one buffer, so the next conversion overwrites it;
 * null means that the picture could not be converted.
 */
#include "player/PreviewFallbackConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "player/EnginePicture.h"

namespace orvelo {
namespace {

AVPixelFormat ffmpegFormatFor(uint32_t pixelFormat) {
    switch (pixelFormat) {
    case kPixelFormat2vuy: return AV_PIX_FMT_UYVY422;
    case kPixelFormatL10r: return AV_PIX_FMT_X2RGB10LE;
    case kPixelFormatL64r: return AV_PIX_FMT_RGBA64LE;
    default: return AV_PIX_FMT_NONE;
    }
}

}  // namespace

PreviewFallbackConverter::~PreviewFallbackConverter() { sws_freeContext(transfer_); }

const EnginePicture* PreviewFallbackConverter::convert(const EnginePicture& source) {
    const AVPixelFormat sourceFormat = ffmpegFormatFor(source.pixelFormat());
    if (sourceFormat == AV_PIX_FMT_NONE || source.width() < 1 || source.height() < 1) return nullptr;

    // libswscale returns the same context if the parameters match, and otherwise frees it and
    // makes another, so the result must replace transfer_ even when it is null.
    transfer_ = sws_getCachedContext(transfer_, source.width(), source.height(), sourceFormat, source.width(),
                                     source.height(), AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (transfer_ == nullptr) return nullptr;
    // Set for each picture, because two of the same size and format can differ in matrix while
    // sharing the cached context. The last three arguments are neutral brightness, contrast and
    // saturation, where 1 << 16 stands for 1.0.
    if (sourceFormat == AV_PIX_FMT_UYVY422) {
        // Video range in, full range out, with the picture's own matrix (HD unless tagged SD).
        const int space = source.attachments().yCbCrMatrix == YCbCrMatrix::ItuR601 ? SWS_CS_ITU601 : SWS_CS_ITU709;
        sws_setColorspaceDetails(transfer_, sws_getCoefficients(space), 0, sws_getCoefficients(space), 1, 0, 1 << 16,
                                 1 << 16);
    }

    // After a failed allocation the buffer is empty, so the next call tries again.
    if (!fallbackBuf_ || fallbackBuf_.width() != source.width() || fallbackBuf_.height() != source.height()) {
        fallbackBuf_ = EnginePicture::adopt(pixel_buffer_create(kPixelFormatBGRA, source.width(), source.height()));
        if (!fallbackBuf_) return nullptr;
    }

    // The accepted formats are packed, so only the first plane is used.
    const uint8_t* sourcePlanes[4] = {source.data(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {int(source.bytesPerRow()), 0, 0, 0};
    uint8_t* targetPlanes[4] = {fallbackBuf_.data(), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {int(fallbackBuf_.bytesPerRow()), 0, 0, 0};
    const int rows = sws_scale(transfer_, sourcePlanes, sourceStrides, 0, source.height(), targetPlanes, targetStrides);
    // Fewer rows than the picture's height, or a negative error code, counts as failure.
    return rows == source.height() ? &fallbackBuf_ : nullptr;
}

}  // namespace orvelo
