/*
 * Turns decoded frames of one layout and size into pooled pictures of one engine format. create()
 * checks the arguments and runs setUp(), which builds the pool, the swscale context and, for v210,
 * the packing threads and the planar frame in between. convert() then takes a pool picture, tells
 * the scaler the frame's colour, and either scales straight into the picture or packs planar
 * 10-bit 4:2:2 into it. The scaler, the planar frame and the last applied colour carry over
 * between calls, so convert() calls on one converter must not overlap.
 */
#include "engine/picture/PictureConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"
#include "engine/picture/ConversionThreads.h"
#include "engine/picture/PlanarToV210.h"
#include "engine/picture/RowBandWorkers.h"

namespace orvelo::engine {

namespace {

// The layout swscale writes for each engine format; v210 goes through 10-bit 4:2:2.
AVPixelFormat scalerTarget(uint32_t format) {
    switch (format) {
    case kPixelFormatV210: return AV_PIX_FMT_YUV422P10LE;
    case kPixelFormatBGRA: return AV_PIX_FMT_BGRA;
    case kPixelFormat2vuy: return AV_PIX_FMT_UYVY422;
    case kPixelFormatL10r: return AV_PIX_FMT_X2RGB10LE;
    case kPixelFormatL64r: return AV_PIX_FMT_RGBA64LE;
    default: return AV_PIX_FMT_NONE;
    }
}

bool isRgb(AVPixelFormat layout) {
    // The descriptor is null for a value that names no layout, which then counts as not RGB.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(layout);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

// Untagged pictures follow the broadcast convention: BT.709 from 720 lines up.
int swsColourspace(AVColorSpace space, int height) {
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    // Tagged spaces without a case above land here too and go by height: 1080 lines give BT.709,
    // 576 give BT.601.
    default: return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool scalerTakes(AVPixelFormat source, AVPixelFormat target) {
    return target != AV_PIX_FMT_NONE && sws_isSupportedInput(source) && sws_isSupportedOutput(target);
}

// v210 is packed from 10-bit 4:2:2; a source in that layout needs no scaler.
bool needsScaler(AVPixelFormat source, uint32_t targetFormat) {
    return !(targetFormat == kPixelFormatV210 && source == AV_PIX_FMT_YUV422P10LE);
}

// A scaler from one layout to another at the same size, on `threads` slice threads; null
// when swscale refuses it.
SwsContext* newScaler(AVPixelFormat source, AVPixelFormat target, int width, int height, int threads) {
    SwsContext* scaler = sws_alloc_context();
    if (!scaler) return nullptr;
    // The options must be set before sws_init_context, which builds the scaler from them.
    av_opt_set_int(scaler, "srcw", width, 0);
    av_opt_set_int(scaler, "srch", height, 0);
    av_opt_set_int(scaler, "src_format", source, 0);
    av_opt_set_int(scaler, "dstw", width, 0);
    av_opt_set_int(scaler, "dsth", height, 0);
    av_opt_set_int(scaler, "dst_format", target, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler, "threads", threads, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

// Goes through swsColourspace so that the matrix tagged on the picture is the one the scaler was
// given.
YCbCrMatrix matrixOf(AVColorSpace space, int height) {
    switch (swsColourspace(space, height)) {
    case SWS_CS_ITU709: return YCbCrMatrix::ItuR709;
    case SWS_CS_BT2020: return YCbCrMatrix::ItuR2020;
    default: return YCbCrMatrix::ItuR601;
    }
}

}  // namespace

std::unique_ptr<PictureConverter> PictureConverter::create(int sourceLayout, int width, int height,
                                                           uint32_t targetFormat) {
    if (width <= 0 || height <= 0 || scalerTarget(targetFormat) == AV_PIX_FMT_NONE) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<PictureConverter> converter(new PictureConverter(sourceLayout, width, height, targetFormat));
    if (!converter->setUp()) return nullptr;
    return converter;
}

bool PictureConverter::canConvert(int sourceLayout, int width, int height, uint32_t targetFormat) {
    const auto source = AVPixelFormat(sourceLayout);
    const AVPixelFormat target = scalerTarget(targetFormat);
    if (width <= 0 || height <= 0 || !scalerTakes(source, target)) return false;
    if (!needsScaler(source, targetFormat)) return true;
    // One thread is enough to learn whether swscale takes the pair at this size.
    SwsContext* scaler = newScaler(source, target, width, height, 1);
    sws_freeContext(scaler);
    return scaler != nullptr;
}

PictureConverter::PictureConverter(int sourceLayout, int width, int height, uint32_t targetFormat)
    : sourceLayout_(sourceLayout), width_(width), height_(height), targetFormat_(targetFormat) {}

PictureConverter::~PictureConverter() {
    // Both calls accept null, so this also serves a converter that needs no scaler or whose
    // setUp() stopped halfway.
    sws_freeContext(scaler_);
    av_frame_free(&planar422_);
}

bool PictureConverter::setUp() {
    const auto source = AVPixelFormat(sourceLayout_);
    const AVPixelFormat target = scalerTarget(targetFormat_);
    if (!scalerTakes(source, target)) return false;
    pool_ = std::make_unique<PixelBufferPool>(targetFormat_, width_, height_);

    const bool scaled = needsScaler(source, targetFormat_);
    if (scaled) {
        // swscale cuts the picture into slices of its own threads, reached through its frame
        // call; the v210 path scales through that call into its planar picture.
        const int threads = targetFormat_ == kPixelFormatV210 ? conversionThreadCount(width_, height_) : 1;
        scaler_ = newScaler(source, target, width_, height_, threads);
        if (!scaler_) return false;
    }
    // The other formats always have a scaler by now, which convert() relies on when it calls
    // sws_scale without a test.
    if (targetFormat_ != kPixelFormatV210) return true;

    // The calling thread packs a band as well, so a thread count of 4 means three helpers and four
    // bands.
    packers_ = std::make_unique<RowBandWorkers>(conversionThreadCount(width_, height_) - 1);
    if (scaled) {
        planar422_ = av_frame_alloc();
        if (!planar422_) return false;
        planar422_->format = AV_PIX_FMT_YUV422P10LE;
        planar422_->width = width_;
        planar422_->height = height_;
        // The format and size must be set first, as the planes are laid out from them; 0 leaves
        // the alignment to libavutil.
        if (av_frame_get_buffer(planar422_, 0) < 0) return false;
    }
    return true;
}

bool PictureConverter::accepts(const AVFrame& frame) const {
    // The match must be exact: the scaler and the pool are made for this raster, and packV210()
    // reads height_ rows of width_ pixels whatever the frame says.
    return frame.format == sourceLayout_ && frame.width == width_ && frame.height == height_;
}

RetainedPixelBuffer PictureConverter::convert(const AVFrame& frame) {
    if (!accepts(frame)) return {};
    RetainedPixelBuffer picture = pool_->acquire();
    if (!picture) return {};

    // Without a scaler the samples are packed as they are, with no change of matrix or range.
    if (scaler_) applyColourOf(frame);

    bool converted = false;
    if (targetFormat_ == kPixelFormatV210) {
        if (scaler_) {
            // Gives the planar frame a buffer of its own if another reference still holds the
            // present one, so that overwriting it changes nobody else's data.
            if (av_frame_make_writable(planar422_) < 0) return {};
            converted = sws_scale_frame(scaler_, planar422_, &frame) >= 0;
            if (converted) packV210(*planar422_, *picture.get());
        } else {
            packV210(frame, *picture.get());
            converted = true;
        }
    } else {
        // The targets on this path are packed formats with a single plane, so the other entries
        // stay empty.
        uint8_t* planes[4] = {picture->data(), nullptr, nullptr, nullptr};
        int strides[4] = {int(picture->bytesPerRow()), 0, 0, 0};
        // sws_scale returns the number of rows written; fewer than the full height, or an error
        // code, counts as failure.
        converted = sws_scale(scaler_, frame.data, frame.linesize, 0, height_, planes, strides) == height_;
    }
    if (!converted) return {};

    PixelBufferAttachments attachments;
    attachments.yCbCrMatrix = matrixOf(frame.colorspace, height_);
    // FFmpeg marks an unknown aspect ratio with a zero numerator; the attachments then keep their
    // defaults.
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) {
        attachments.pixelAspectHorizontal = frame.sample_aspect_ratio.num;
        attachments.pixelAspectVertical = frame.sample_aspect_ratio.den;
    }
    picture->setAttachments(attachments);
    return picture;
}

void PictureConverter::applyColourOf(const AVFrame& frame) {
    const int space = swsColourspace(frame.colorspace, height_);
    // An unspecified range counts as limited, while RGB sources count as full range whatever their
    // tag.
    const bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || isRgb(AVPixelFormat(frame.format));
    // Matrix and range form one key, range in the lowest bit: BT.709 (1 in swscale) gives 2 for
    // limited and 3 for full. No key is negative, so the initial −1 makes the first frame set the
    // colour.
    const int colour = space * 2 + (fullRange ? 1 : 0);
    if (colour == appliedColour_) return;
    appliedColour_ = colour;
    // YCbCr targets stay in limited range, RGB targets use the full range.
    const bool targetFullRange = targetFormat_ != kPixelFormatV210 && targetFormat_ != kPixelFormat2vuy;
    // Source and target share the coefficients, so a YCbCr target keeps the source's matrix and
    // only the range may change. The last three values are neutral brightness, contrast and
    // saturation, the latter two as 16.16 fixed point.
    sws_setColorspaceDetails(scaler_, sws_getCoefficients(space), fullRange, sws_getCoefficients(space),
                             targetFullRange, 0, 1 << 16, 1 << 16);
}

void PictureConverter::packV210(const AVFrame& planar, PixelBuffer& picture) {
    const int bands = packers_->bandCount();
    const auto plane = [&](int index, int line) {
        // The line size is in bytes, so the offset is added before the cast to samples.
        return reinterpret_cast<const uint16_t*>(planar.data[index] + ptrdiff_t(planar.linesize[index]) * line);
    };
    auto packBand = [&](int band) {
        // Each band ends where the next begins, so no row is skipped or packed twice: 10 rows in 4
        // bands end at 2, 5, 7 and 10. With fewer rows than bands some bands are simply empty.
        const int end = height_ * (band + 1) / bands;
        for (int line = height_ * band / bands; line < end; ++line)
            packPlanarRowToV210(plane(0, line), plane(1, line), plane(2, line), width_, picture.row(line),
                                picture.bytesPerRow());
    };
    // run() returns only after the last band, so the lambdas may hold references to locals here.
    packers_->run(bands, packBand);
}

}  // namespace orvelo::engine
