// Converting a 1080p BGRA picture (a still, a live page) to v210 on the calling thread.
// Goal: at most 8 ms, so that a page pushed at 30 fps converts well within its frame.
// Packing a decoded UHD 10-bit 4:2:2 picture into v210 on one thread: our packer into a
// pooled picture against libavcodec's encoder into a fresh packet (the "ratio" counter is
// the encoder's time over ours).

#include <benchmark/benchmark.h>

#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"
#include "engine/picture/PlanarToV210.h"
#include "engine/picture/V210Converter.h"

namespace orvelo::engine {
namespace {

void BM_BgraToV210At1080p(benchmark::State& state) {
    const RetainedPixelBuffer source = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 1920, 1080));
    // A ramp, so that every pixel is worked out rather than repeated.
    for (int32_t line = 0; line < source->height(); ++line)
        for (size_t byte = 0; byte < size_t(source->width()) * 4; ++byte)
            source->row(line)[byte] = uint8_t(byte * 7 + size_t(line) * 3);
    V210Converter converter;
    for (auto _ : state) {
        RetainedPixelBuffer v210 = converter.convert(source.get());
        benchmark::DoNotOptimize(v210.get());
    }
}
BENCHMARK(BM_BgraToV210At1080p)->Unit(benchmark::kMillisecond);

void BM_PackUhdPlanarToV210(benchmark::State& state) {
    constexpr int kWidth = 3840, kHeight = 2160;
    AVFrame* planar = av_frame_alloc();
    planar->format = AV_PIX_FMT_YUV422P10LE;
    planar->width = kWidth;
    planar->height = kHeight;
    av_frame_get_buffer(planar, 0);
    for (int plane = 0; plane < 3; ++plane)
        for (int line = 0; line < kHeight; ++line) {
            auto* samples = reinterpret_cast<uint16_t*>(planar->data[plane] + planar->linesize[plane] * line);
            for (int x = 0; x < planar->linesize[plane] / 2; ++x) samples[x] = uint16_t((x * 3 + line) % 1024);
        }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    encoder->time_base = AVRational{1, 25};
    avcodec_open2(encoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    PixelBufferPool pool(kPixelFormatV210, kWidth, kHeight);

    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, encoderSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            RetainedPixelBuffer picture = pool.acquire();
            for (int line = 0; line < kHeight; ++line) {
                const auto plane = [&](int index) {
                    return reinterpret_cast<const uint16_t*>(planar->data[index] + planar->linesize[index] * line);
                };
                packPlanarRowToV210(plane(0), plane(1), plane(2), kWidth, picture->row(line), picture->bytesPerRow());
            }
            benchmark::DoNotOptimize(picture->data());
        }
        oursSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        avcodec_send_frame(encoder, planar);
        avcodec_receive_packet(encoder, packet);
        benchmark::DoNotOptimize(packet->data);
        av_packet_unref(packet);
        encoderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    state.counters["orvelo_ms"] = oursSeconds / iterations * 1000.0;
    state.counters["libavcodec_ms"] = encoderSeconds / iterations * 1000.0;
    state.counters["ratio"] = encoderSeconds / oursSeconds;
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    av_frame_free(&planar);
}
BENCHMARK(BM_PackUhdPlanarToV210)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine
