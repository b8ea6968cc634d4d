// The engine's media path beside FFmpeg alone on the same file in the same run:
//  - a load that opens, probes and parks one frame of a ProRes clip, 1080p and 2160p,
//    against FFmpeg's single open and first decoded frame. Goal (the "ratio" counter,
//    the engine's time over FFmpeg's): at most 1.2;
//  - decode to v210 throughput per codec and raster, on one core and on all: the engine's
//    reader against FFmpeg decode + swscale + libavcodec's v210 encoder. Goals (the
//    "ratio" counter): at least 0.9 on one core, and on all cores at least the share of
//    FFmpeg's own decoder threads that the reader gives its decoder (one frame thread per
//    core against FFmpeg's one more: 0.89 on 8 cores).
// Mbps: the clip's bitrate.

#include <benchmark/benchmark.h>

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
}

#include "BenchClock.h"
#include "ClipBitrate.h"
#include "CoreLimit.h"
#include "PlainFfmpegDecode.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaSource.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using Clock = std::chrono::steady_clock;
using orvelo::bench::reportClipBitrate;

int firstVideoTrackIndex(const std::string& path) {
    std::string error;
    const auto source = MediaSource::open(path, error);
    return source && !source->videoTracks().empty() ? source->videoTracks().front()->index : -1;
}

int64_t decodeAllToV210(const std::string& path, int videoTrack) {
    std::string error;
    auto reader = ClipReader::create(path, videoTrack, kPixelFormatV210, error);
    if (!reader || !reader->start(0)) return -1;
    int64_t count = 0;
    while (reader->readNext()) ++count;
    return count;
}

// Both paths alternate inside each iteration, so that machine load hits them alike.
// `cores` 0: every core the process has.
void decodeThroughput(benchmark::State& state, test::media::BenchCodec codec, int width, int height, int cores) {
    const std::string path = test::testMediaPath(test::media::benchClip(codec, width, height, "25", 2));
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    reportClipBitrate(state, path);
    const int videoTrack = firstVideoTrackIndex(path);
    const CoreLimit limit(cores);
    double engineSeconds = 0, plainSeconds = 0;
    int64_t engineFrames = 0, plainFrames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        engineFrames += decodeAllToV210(path, videoTrack);
        engineSeconds += secondsSince(start);
        start = Clock::now();
        plainFrames += decodeAllPlain(path);
        plainSeconds += secondsSince(start);
    }
    const double engineFps = engineFrames / engineSeconds;
    const double plainFps = plainFrames / plainSeconds;
    state.counters["orvelo_fps"] = engineFps;
    state.counters["ffmpeg_fps"] = plainFps;
    state.counters["ratio"] = engineFps / plainFps;
}

// Both paths alternate inside each iteration, as above. The engine's path is a whole
// parked load: open and probe, describe, choose the decode format, then the reader's
// first picture converted and shown. Each clock stops at its first picture; closing is left out.
void probeAndParkFirstFrame(benchmark::State& state, int width, int height) {
    const std::string path =
        test::testMediaPath(test::media::benchClip(test::media::BenchCodec::ProResHq, width, height, "25", 2));
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    reportClipBitrate(state, path);
    constexpr int64_t kFrame = 25;
    VideoFilePlayer player;
    double engineSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        player.preloadAndShowFirstFrame(path, kFrame);
        player.awaitFirstFrame();
        engineSeconds += secondsSince(start);
        // Closing the clip is outside both clocks.
        player.unloadFile();
        const double plain = secondsToOneFramePlain(path, kFrame, 25.0);
        if (plain < 0) {
            state.SkipWithError("FFmpeg found no picture at the frame");
            return;
        }
        plainSeconds += plain;
    }
    const double iterations = double(state.iterations());
    state.counters["orvelo_ms"] = engineSeconds / iterations * 1000.0;
    state.counters["ffmpeg_ms"] = plainSeconds / iterations * 1000.0;
    state.counters["ratio"] = engineSeconds / plainSeconds;
}

BENCHMARK_CAPTURE(probeAndParkFirstFrame, ProResHq_1080p, 1920, 1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeAndParkFirstFrame, ProResHq_2160p, 3840, 2160)->Unit(benchmark::kMillisecond);
using test::media::BenchCodec;
#define ORVELO_DECODE_BENCH(name, codec)                                                                             \
    BENCHMARK_CAPTURE(decodeThroughput, name##_1080p_1core, codec, 1920, 1080, 1)->Unit(benchmark::kMillisecond);    \
    BENCHMARK_CAPTURE(decodeThroughput, name##_1080p_allcores, codec, 1920, 1080, 0)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(decodeThroughput, name##_2160p_1core, codec, 3840, 2160, 1)->Unit(benchmark::kMillisecond);    \
    BENCHMARK_CAPTURE(decodeThroughput, name##_2160p_allcores, codec, 3840, 2160, 0)->Unit(benchmark::kMillisecond)
ORVELO_DECODE_BENCH(ProResHq, BenchCodec::ProResHq);
ORVELO_DECODE_BENCH(ProRes4444, BenchCodec::ProRes4444);
ORVELO_DECODE_BENCH(H264, BenchCodec::H264);
ORVELO_DECODE_BENCH(Hevc10, BenchCodec::Hevc10);
ORVELO_DECODE_BENCH(DnxHrHqx, BenchCodec::DnxHrHqx);
#undef ORVELO_DECODE_BENCH

}  // namespace
}  // namespace orvelo::engine::bench
