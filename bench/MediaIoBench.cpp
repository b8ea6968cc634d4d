// The engine's I/O under the demuxer beside FFmpeg's file protocol: every packet of a
// clip demuxed, no decoding, so that the cost of reading through a thread of the file's
// own shows undiluted. Both paths alternate inside each iteration; the "ratio" counter is
// the engine's throughput over FFmpeg's (goal: no measurable difference, 1.0). Mbps: the
// clip's bitrate.

#include <benchmark/benchmark.h>

#include <chrono>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include "BenchClock.h"
#include "ClipBitrate.h"
#include "CoreLimit.h"
#include "TestMedia.h"
#include "engine/media/MediaSource.h"

namespace orvelo::engine::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes of every packet of the file.
int64_t demuxAll(AVFormatContext* context) {
    AVPacket* packet = av_packet_alloc();
    int64_t bytes = 0;
    while (av_read_frame(context, packet) >= 0) {
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return bytes;
}

int64_t demuxThroughEngine(const std::string& path) {
    std::string error;
    const auto source = MediaSource::open(path, error);
    return source ? demuxAll(source->context()) : -1;
}

int64_t demuxThroughFileProtocol(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return -1;
    int64_t bytes = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0) bytes = demuxAll(context);
    avformat_close_input(&context);
    return bytes;
}

void demuxThroughput(benchmark::State& state, test::media::BenchCodec codec, int width, int height) {
    const std::string path = test::testMediaPath(test::media::benchClip(codec, width, height, "25", 2));
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    orvelo::bench::reportClipBitrate(state, path);
    const CoreLimit limit(1);
    double engineSeconds = 0, plainSeconds = 0;
    int64_t engineBytes = 0, plainBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engineBytes += demuxThroughEngine(path);
        engineSeconds += secondsSince(start);
        start = Clock::now();
        plainBytes += demuxThroughFileProtocol(path);
        plainSeconds += secondsSince(start);
    }
    const double engineRate = double(engineBytes) / engineSeconds;
    const double plainRate = double(plainBytes) / plainSeconds;
    state.counters["orvelo_MBps"] = engineRate / 1e6;
    state.counters["ffmpeg_MBps"] = plainRate / 1e6;
    state.counters["ratio"] = engineRate / plainRate;
}

BENCHMARK_CAPTURE(demuxThroughput, ProResHq_1080p, test::media::BenchCodec::ProResHq, 1920, 1080)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(demuxThroughput, ProResHq_2160p, test::media::BenchCodec::ProResHq, 3840, 2160)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(demuxThroughput, H264_1080p, test::media::BenchCodec::H264, 1920, 1080)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine::bench
