// The v210 packer against libavcodec's v210 encoder, byte for byte over whole rows
// (padding included): on its own for a table of widths, and inside the picture converter
// for decoder layouts that need swscale first, its rows shared among helper threads (run
// under ThreadSanitizer with the playback tests).

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/picture/PictureConverter.h"
#include "engine/picture/PlanarToV210.h"

namespace orvelo::engine {
namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

Frame makeFrame(AVPixelFormat layout, int width, int height) {
    Frame frame(av_frame_alloc());
    frame->format = layout;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    return frame;
}

// 10-bit noise, with the codes at both ends now and then so that the encoder's clipping
// to 4…1019 is compared too.
Frame noisyPlanar422(int width, int height, unsigned seed) {
    Frame frame = makeFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    std::mt19937 random(seed);
    for (int plane = 0; plane < 3; ++plane) {
        const int planeWidth = plane == 0 ? width : (width + 1) / 2;
        for (int line = 0; line < height; ++line) {
            auto* samples = reinterpret_cast<uint16_t*>(frame->data[plane] + frame->linesize[plane] * line);
            for (int x = 0; x < planeWidth; ++x) {
                const uint32_t pick = random();
                static constexpr uint16_t kEnds[] = {0, 1, 3, 4, 1019, 1020, 1022, 1023};
                samples[x] = pick % 8 == 0 ? kEnds[(pick >> 3) % 8] : uint16_t((pick >> 8) % 1024);
            }
        }
    }
    return frame;
}

// libavcodec's packet for one planar picture: `height` rows of the v210 row length.
std::vector<uint8_t> encodedByLibavcodec(const AVFrame& planar) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = planar.width;
    encoder->height = planar.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    encoder->time_base = AVRational{1, 25};
    std::vector<uint8_t> bytes;
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(encoder, codec, nullptr) == 0 && avcodec_send_frame(encoder, &planar) == 0 &&
        avcodec_receive_packet(encoder, packet) == 0)
        bytes.assign(packet->data, packet->data + packet->size);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    return bytes;
}

// The encoder refuses odd widths; the packer's rule for them is the next even width
// with the last pixel repeated, which the encoder does take.
std::vector<uint8_t> referenceFor(const AVFrame& planar) {
    if (planar.width % 2 == 0) return encodedByLibavcodec(planar);
    Frame even = makeFrame(AV_PIX_FMT_YUV422P10LE, planar.width + 1, planar.height);
    for (int plane = 0; plane < 3; ++plane) {
        const int planeWidth = plane == 0 ? planar.width : (planar.width + 1) / 2;
        for (int line = 0; line < planar.height; ++line) {
            auto* to = reinterpret_cast<uint16_t*>(even->data[plane] + even->linesize[plane] * line);
            const auto* from = reinterpret_cast<const uint16_t*>(planar.data[plane] + planar.linesize[plane] * line);
            std::memcpy(to, from, size_t(planeWidth) * 2);
            if (plane == 0) to[planar.width] = from[planar.width - 1];
        }
    }
    return encodedByLibavcodec(*even);
}

void expectRowsMatch(const PixelBuffer& picture, const std::vector<uint8_t>& reference, const std::string& what) {
    ASSERT_EQ(reference.size(), picture.bytesPerRow() * size_t(picture.height())) << what;
    for (int32_t line = 0; line < picture.height(); ++line) {
        const uint8_t* expected = reference.data() + picture.bytesPerRow() * size_t(line);
        ASSERT_EQ(std::memcmp(picture.row(line), expected, picture.bytesPerRow()), 0) << what << ", row " << line;
    }
}

// Whole groups, rows ending two or four pixels into a group, odd widths ending one,
// three or five in, and rows long enough for the vector loop's pairs of groups.
constexpr int kWidths[] = {1,  2,  3,  4,  5,   6,   7,   8,   10,   11,   12,   13,   14,   16,   18,   46,
                           47, 48, 50, 52, 720, 721, 722, 724, 1279, 1280, 1918, 1920, 1922, 1924, 3840, 4096};

TEST(PlanarToV210, RowsMatchLibavcodecByteForByte) {
    for (const int width : kWidths) {
        const Frame planar = noisyPlanar422(width, 3, unsigned(width));
        const RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, 3));
        // Whatever the row held before is overwritten, padding included.
        std::memset(picture->data(), 0xA5, picture->dataSize());
        for (int line = 0; line < 3; ++line) {
            const auto plane = [&](int index) {
                return reinterpret_cast<const uint16_t*>(planar->data[index] + planar->linesize[index] * line);
            };
            packPlanarRowToV210(plane(0), plane(1), plane(2), width, picture->row(line), picture->bytesPerRow());
        }
        expectRowsMatch(*picture, referenceFor(*planar), "width " + std::to_string(width));
    }
}

// Decoder layouts through the converter: 10-bit 4:2:2 packed as it comes, the rest
// through swscale's threads, against one swscale pass and the encoder.
TEST(PlanarToV210, ConvertedPicturesMatchSwscaleAndLibavcodec) {
    struct Case {
        AVPixelFormat layout;
        int width;
        int height;
    };
    const Case cases[] = {
        {AV_PIX_FMT_YUV422P10LE, 1920, 1080}, {AV_PIX_FMT_YUV422P10LE, 1279, 33}, {AV_PIX_FMT_YUV420P, 1280, 720},
        {AV_PIX_FMT_YUV420P10LE, 722, 61},    {AV_PIX_FMT_YUV444P10LE, 3840, 64}, {AV_PIX_FMT_YUV422P, 50, 7},
        {AV_PIX_FMT_GBRP10LE, 1920, 1080},    {AV_PIX_FMT_GBRP, 640, 480},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(av_get_pix_fmt_name(c.layout)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        Frame source = makeFrame(c.layout, c.width, c.height);
        std::mt19937 random(unsigned(c.width * 7 + c.height));
        const bool rgb = c.layout == AV_PIX_FMT_GBRP10LE || c.layout == AV_PIX_FMT_GBRP;
        const bool deep =
            c.layout != AV_PIX_FMT_YUV420P && c.layout != AV_PIX_FMT_YUV422P && c.layout != AV_PIX_FMT_GBRP;
        const bool halfHeightChroma = c.layout == AV_PIX_FMT_YUV420P || c.layout == AV_PIX_FMT_YUV420P10LE;
        for (int plane = 0; plane < 3; ++plane)
            for (int line = 0; line < (plane > 0 && halfHeightChroma ? (c.height + 1) / 2 : c.height); ++line) {
                uint8_t* row = source->data[plane] + source->linesize[plane] * line;
                for (int x = 0; x < source->linesize[plane] / (deep ? 2 : 1); ++x) {
                    if (deep)
                        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(random() % 1024);
                    else
                        row[x] = uint8_t(random());
                }
            }

        Frame planar = makeFrame(AV_PIX_FMT_YUV422P10LE, c.width, c.height);
        if (c.layout == AV_PIX_FMT_YUV422P10LE) {
            av_frame_copy(planar.get(), source.get());
        } else {
            SwsContext* scaler = sws_getContext(c.width, c.height, c.layout, c.width, c.height, AV_PIX_FMT_YUV422P10LE,
                                                SWS_BICUBIC, nullptr, nullptr, nullptr);
            // Untagged pictures: BT.709 from 720 lines up, BT.601 below, as the converter reads
            // them; RGB in full range.
            const int* matrix = sws_getCoefficients(c.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            sws_setColorspaceDetails(scaler, matrix, rgb ? 1 : 0, matrix, 0, 0, 1 << 16, 1 << 16);
            sws_scale(scaler, source->data, source->linesize, 0, c.height, planar->data, planar->linesize);
            sws_freeContext(scaler);
        }

        auto converter = PictureConverter::create(c.layout, c.width, c.height, kPixelFormatV210);
        ASSERT_TRUE(converter) << what;
        // Twice: the second picture comes back from the pool.
        for (int turn = 0; turn < 2; ++turn) {
            const RetainedPixelBuffer picture = converter->convert(*source);
            ASSERT_TRUE(picture) << what;
            expectRowsMatch(*picture, referenceFor(*planar), what);
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
