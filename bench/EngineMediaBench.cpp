// The engine's media path beside FFmpeg alone on the same file in the same run:
//  - probe and parked first frame of a 1080p ProRes clip;
//  - decode to v210 throughput per codec. Goal: at least 90 % of FFmpeg's
//    decode + convert (the "ratio" counter).

#include <benchmark/benchmark.h>

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
}

#include "PlainFfmpegDecode.h"
#include "TestMedia.h"
#include "engine/ClipReader.h"
#include "engine/FourCC.h"
#include "engine/MediaProbe.h"
#include "engine/MediaSource.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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
void decodeThroughput(benchmark::State& state, const test::MediaRecipe& recipe) {
    const std::string path = test::testMediaPath(recipe);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const int videoTrack = firstVideoTrackIndex(path);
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

void BM_DecodeToV210_ProRes1080p(benchmark::State& state) { decodeThroughput(state, test::media::proRes1080p()); }
void BM_DecodeToV210_H264_1080p(benchmark::State& state) { decodeThroughput(state, test::media::h264At1080p()); }

void BM_ProbeAndParkFirstFrame_ProRes1080p(benchmark::State& state) {
    const std::string path = test::testMediaPath(test::media::proRes1080p());
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    constexpr int64_t kFrame = 50;
    VideoFilePlayer player;
    double engineSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(extractFileMetadata(path));
        player.preloadAndShowFirstFrame(path, kFrame);
        player.impl().joinFirstFrameWork();
        engineSeconds += secondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(decodeOneFramePlain(path, kFrame, 25.0));
        plainSeconds += secondsSince(start);
    }
    const double iterations = double(state.iterations());
    state.counters["orvelo_ms"] = engineSeconds / iterations * 1000.0;
    state.counters["ffmpeg_ms"] = plainSeconds / iterations * 1000.0;
    state.counters["ratio"] = plainSeconds / engineSeconds;
}

BENCHMARK(BM_ProbeAndParkFirstFrame_ProRes1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToV210_ProRes1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToV210_H264_1080p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine::bench
