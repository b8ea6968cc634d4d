/*
 * Renders an image file into an opaque 32BGRA raster of the asked size, black wherever the image
 * does not reach. decodeStill takes the first picture of the file's first video track, fit places
 * it by its shown shape, drawUpright scales and turns it, and composeOverBlack then resolves its
 * transparency. A file that cannot be read or drawn still gives a picture, all black, with the
 * reason in the error text. The picture is null only when the raster itself cannot be created.
 */
#include "engine/StillImageRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/FourCC.h"
#include "engine/ImageOrientation.h"
#include "engine/MediaProbe.h"
#include "engine/MediaSource.h"

namespace orvelo::engine {

namespace {

constexpr int32_t kDefaultWidth = 1920;
constexpr int32_t kDefaultHeight = 1080;
// B, G, R, A bytes of opaque black, read as one little-endian word.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Lets unique_ptr free FFmpeg objects. av_frame_free wants the pointer's address and sets it to
// null; here that is only the parameter, a copy that nobody reads afterwards.
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameFree>;

std::string unreadableText(const std::string& path) {
    return "\u201c" + fileNameOfPath(path) +
           "\u201d is not a picture ORVELO can read; it may be damaged, incomplete or of an unsupported kind.";
}

// The first picture the decoder gives for `track`; null when there is none.
FramePointer decodeFirstPicture(AVFormatContext* context, const AVStream& track) {
    const AVCodec* codec = avcodec_find_decoder(track.codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    std::unique_ptr<AVCodecContext, CodecContextFree> decoder(avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    FramePointer frame(av_frame_alloc());
    if (!decoder || !packet || !frame) return nullptr;
    if (avcodec_parameters_to_context(decoder.get(), track.codecpar) < 0) return nullptr;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;

    // Set once the file has no more packets. The decoder may still hold a picture, so it is asked
    // again before giving up.
    bool draining = false;
    while (true) {
        // The decoder is asked for a picture before each packet is fed; EAGAIN means that it needs
        // more input, and any other error ends the search.
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received >= 0) return frame;
        if (received != AVERROR(EAGAIN) || draining) return nullptr;
        const int read = av_read_frame(context, packet.get());
        if (read < 0) {
            draining = true;
            // A null packet tells the decoder that the input has ended, so it gives out what it
            // has held back.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == track.index) avcodec_send_packet(decoder.get(), packet.get());
        // Needed for packets of other streams too: the same packet is filled again on the next
        // read, and its data would otherwise leak.
        av_packet_unref(packet.get());
    }
}

// The image in `path`, or null with the reason in `error`.
FramePointer decodeStill(const std::string& path, std::string& error) {
    std::error_code sizeError;
    // These overloads report through sizeError instead of throwing. A path that is missing or is
    // no regular file is not called empty; it goes on to MediaSource::open.
    if (std::filesystem::is_regular_file(path, sizeError) && std::filesystem::file_size(path, sizeError) == 0) {
        error = "\u201c" + fileNameOfPath(path) + "\u201d is empty; it holds no picture.";
        return nullptr;
    }
    const std::unique_ptr<MediaSource> source = MediaSource::open(path, error);
    if (!source) return nullptr;
    const std::vector<AVStream*> tracks = source->videoTracks();
    // The frame holds its own references to the pixel data, so it may outlive the decoder and the
    // source, which are both gone when this function returns.
    FramePointer picture = tracks.empty() ? nullptr : decodeFirstPicture(source->context(), *tracks.front());
    if (!picture || picture->width < 1 || picture->height < 1) {
        error = unreadableText(path);
        return nullptr;
    }
    return picture;
}

// FFmpeg's older full-range layouts, named as their plain twins with the range apart.
AVPixelFormat withoutRangeAlias(AVPixelFormat layout, bool& fullRange) {
    // The aliases only ever set fullRange; for other layouts the value that the caller took from
    // the image's colour range stands.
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
    // An aspect that is unset or makes no sense counts as square. A stored 720×576 with 16:15
    // pixels is shown 768 wide, or as 576×768 after a quarter turn.
    if (aspect.num > 0 && aspect.den > 0) storedWidth *= av_q2d(aspect);
    if (orientation.transposed) return {double(image.height), storedWidth};
    return {storedWidth, double(image.height)};
}

// The largest rectangle of the shown shape inside the raster, centred.
Placement fit(ShownShape shape, int32_t width, int32_t height) {
    // The smaller ratio makes both sides fit. 4000×3000 into 1920×1080 gives 0.48 and 0.36, so
    // 1440×1080 at x = 240, y = 0.
    const double scale = std::min(width / shape.width, height / shape.height);
    Placement placement;
    // Rounding could give 0 for a very thin image: 10000×1 in a raster 1920 wide would be 0.19
    // lines high. At least one pixel is kept, and never more than the raster has.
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
    // Source and target use the same coefficients; the target is full range. The last three values
    // leave brightness, contrast and saturation unchanged, 1 << 16 being 1.0 in fixed point.
    sws_setColorspaceDetails(scaler.get(), table, fullRange, table, 1, 0, 1 << 16, 1 << 16);
    // BGRA is packed, so only the first plane is used. The stride is that of the whole raster,
    // which lets the scaler fill a rectangle inside it.
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {int(bytesPerRow), 0, 0, 0};
    // sws_scale returns the number of lines written; fewer than the full height counts as a
    // failure.
    return sws_scale(scaler.get(), image.data, image.linesize, 0, image.height, planes, strides) == height;
}

// Draws the image upright into its placement; one that must be turned is scaled at its
// stored orientation first, then copied across turned.
bool drawUpright(const AVFrame& image, ImageOrientation orientation, PixelBuffer& picture, const Placement& placement) {
    // First pixel of the placement, at four bytes per pixel.
    uint8_t* corner = picture.row(placement.y) + size_t(placement.x) * 4;
    if (orientation.isUpright())
        return drawScaled(image, corner, picture.bytesPerRow(), placement.width, placement.height);
    // The placement is measured upright, so a quarter turn swaps its sides for the intermediate
    // picture: a placement of 810×1080 is scaled as 1080×810 and then turned.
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
            // An opaque pixel would come out unchanged, so the arithmetic is skipped.
            if (alpha == 255) continue;
            // Adding 127 before dividing by 255 rounds to the nearest value: a channel of 200 at
            // alpha 128 is 25727 / 255, so 100. Alpha 0 gives black.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = uint8_t((pixel[channel] * alpha + 127) / 255);
            pixel[3] = 255;
        }
    }
}

void fillOpaqueBlack(PixelBuffer& picture) {
    // Filled line by line, since a row's stride may be longer than its pixels.
    for (int32_t line = 0; line < picture.height(); ++line) {
        auto* words = reinterpret_cast<uint32_t*>(picture.row(line));
        std::fill(words, words + picture.width(), kOpaqueBlack);
    }
}

// The image's size as shown: its sides swapped when its orientation turns it a quarter.
void shownSize(const AVFrame& image, int32_t& width, int32_t& height) {
    // Counts stored pixels and leaves the pixel aspect out, unlike shownShape: 720×576 with 16:15
    // pixels stays 720×576.
    const bool turnedQuarter = orientationOf(image).transposed;
    width = turnedQuarter ? image.height : image.width;
    height = turnedQuarter ? image.width : image.height;
}

}  // namespace

RenderedStill renderStill(const std::string& imagePath, int32_t width, int32_t height) {
    // Each side falls back on its own: a width of 0 with a height of 720 gives 1920×720.
    if (width < 1) width = kDefaultWidth;
    if (height < 1) height = kDefaultHeight;
    RenderedStill still;
    FramePointer image;
    // An empty path is no error; it gives a plain black picture.
    if (!imagePath.empty()) {
        image = decodeStill(imagePath, still.error);
        // The shown size is recorded as soon as the image is decoded, so it stays set even if
        // drawing fails later.
        if (image) shownSize(*image, still.shownWidth, still.shownHeight);
    }
    still.picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, width, height));
    if (!still.picture) return still;
    // Comes before drawing, because the image covers only its placement and the bars around it
    // must be black.
    fillOpaqueBlack(*still.picture);
    if (image) {
        const ImageOrientation orientation = orientationOf(*image);
        const Placement placement = fit(shownShape(*image, orientation), width, height);
        if (drawUpright(*image, orientation, *still.picture, placement))
            composeOverBlack(*still.picture, placement);
        else
            still.error = unreadableText(imagePath);
    }
    // A drawing that failed may have left some lines behind; the raster is cleared so that an
    // error comes with plain black.
    if (!still.error.empty()) fillOpaqueBlack(*still.picture);
    return still;
}

RetainedPixelBuffer renderImageBGRA(const std::string& imagePath, int32_t width, int32_t height,
                                    std::string* errorText) {
    RenderedStill still = renderStill(imagePath, width, height);
    // Written on each call, so an old text does not survive. It is empty after success and also
    // when there is no picture at all; the null result tells the latter.
    if (errorText != nullptr) *errorText = still.picture ? still.error : std::string();
    // A member of a local is not moved by itself on return, hence the explicit move.
    return std::move(still.picture);
}

}  // namespace orvelo::engine
