/*
 * Decodes the embedded PNG with FFmpeg, keeps it as RGBA at its own size, and scales and blends it
 * anew for each drawing. scaledRgba() serves twice: it converts the decoder's pixel layout, and
 * later resizes the kept pixels. A failure in decoding or scaling travels on as an empty picture,
 * which the drawing code checks before it blends.
 */
#include "engine/output/OrveloLogo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/base/FfmpegPointers.h"
#include "engine/output/OrveloLogoAsset.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr double kLogoWidthShare = 0.38;
constexpr uint8_t kGround[3] = {13, 14, 16};

// `source` (any layout FFmpeg decodes to) as `width` × `height` straight-alpha RGBA.
RgbaPicture scaledRgba(const AVFrame& source, int32_t width, int32_t height) {
    std::unique_ptr<SwsContext, ScalerFree> scaler(
        sws_getContext(source.width, source.height, AVPixelFormat(source.format), width, height, AV_PIX_FMT_RGBA,
                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    RgbaPicture picture{std::vector<uint8_t>(size_t(width) * size_t(height) * 4), width, height};
    uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // sws_scale returns the number of rows it wrote; any other count than the full height discards
    // the picture, so a partly filled one is never passed on.
    if (sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, planes, strides) != height) return {};
    return picture;
}

// Runs the whole image through the decoder as a single packet; the smart pointers release decoder,
// packet and frame on every early return.
FramePointer decodePng(const unsigned char* bytes, size_t size) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    if (codec == nullptr) return nullptr;
    CodecContextPointer decoder(avcodec_alloc_context3(codec));
    PacketPointer packet(av_packet_alloc());
    FramePointer frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    // The bytes are copied into a packet of FFmpeg's own because decoders may read past the end of
    // their input, and av_new_packet adds the padding for that.
    if (av_new_packet(packet.get(), int(size)) < 0) return nullptr;
    std::memcpy(packet->data, bytes, size);
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0) return nullptr;
    // The null packet marks the end of input, so a decoder that holds frames back hands this one
    // out.
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), frame.get()) < 0) return nullptr;
    return frame;
}

RgbaPicture decodeLogo() {
    const auto frame = decodePng(kOrveloLogoPng, kOrveloLogoPngSize);
    if (!frame || frame->width < 1 || frame->height < 1) return {};
    return scaledRgba(*frame, frame->width, frame->height);
}

// The logo at the size it is drawn, from its decoded pixels.
RgbaPicture resized(const RgbaPicture& logo, int32_t width, int32_t height) {
    FramePointer frame(av_frame_alloc());
    if (!frame) return {};
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = logo.width;
    frame->height = logo.height;
    // The frame only borrows the logo's pixels: it has no buffer reference, so freeing it leaves
    // them alone. The cast is needed because AVFrame holds non-const pointers; the scaler just
    // reads its source.
    frame->data[0] = const_cast<uint8_t*>(logo.pixels.data());
    frame->linesize[0] = logo.width * 4;
    return scaledRgba(*frame, width, height);
}

// Source-over at full opacity onto an opaque ground.
void composite(const RgbaBitmap& bitmap, const RgbaPicture& picture, int32_t left, int32_t top) {
    // Both loops clip to the bitmap. With top at -10, drawing starts at picture row 10, which
    // lands on bitmap row 0.
    for (int32_t y = std::max(0, -top); y < picture.height && top + y < bitmap.height; ++y) {
        const uint8_t* source = picture.pixels.data() + size_t(y) * size_t(picture.width) * 4;
        uint8_t* target = bitmap.row(top + y);
        for (int32_t x = std::max(0, -left); x < picture.width && left + x < bitmap.width; ++x) {
            const uint8_t* from = source + size_t(x) * 4;
            uint8_t* to = target + size_t(left + x) * 4;
            const unsigned alpha = from[3];
            // Adding 127 before dividing by 255 rounds to nearest. Source 255 at alpha 128 over 13
            // gives (32640 + 1651 + 127) / 255 = 134; alpha 0 keeps the ground and 255 replaces
            // it.
            for (int channel = 0; channel < 3; ++channel)
                to[channel] = uint8_t((from[channel] * alpha + to[channel] * (255 - alpha) + 127) / 255);
            to[3] = 255;
        }
    }
}

}  // namespace

const RgbaPicture& orveloLogo() {
    // Initialised once even when several threads call at the same time. A failed decode is kept
    // too, so it is not tried again while the program runs.
    static const RgbaPicture logo = decodeLogo();
    return logo;
}

void drawOrveloLogoCentered(const RgbaBitmap& bitmap) { drawLogoCentered(bitmap, orveloLogo()); }

void drawLogoCentered(const RgbaBitmap& bitmap, const RgbaPicture& logo) {
    // Must come before the height calculation, which divides by the logo's width.
    if (logo.empty()) {
        log::warning("IDLE", "OrveloLogo asset not found \u2014 idle branding stays black");
        return;
    }
    fillOpaque(bitmap, kGround[0], kGround[1], kGround[2]);
    const double drawnWidth = kLogoWidthShare * bitmap.width;
    // A 1920 pixel bitmap gives 729.6, drawn as 730. The height uses the unrounded width, so a
    // 1000 x 500 logo becomes 365 high from 364.8.
    const auto width = int32_t(std::lround(drawnWidth));
    const auto height = int32_t(std::lround(drawnWidth * logo.height / logo.width));
    // On a tiny bitmap the logo rounds to nothing, and the plain ground stays.
    if (width < 1 || height < 1) return;
    const RgbaPicture drawn = resized(logo, width, height);
    if (drawn.empty()) return;
    composite(bitmap, drawn, (bitmap.width - width) / 2, (bitmap.height - height) / 2);
}

}  // namespace orvelo::engine
