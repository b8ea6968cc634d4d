// Heap allocations per frame in steady play, path by path: a movie with decoded sound, a
// movie with stored PCM, a movie without sound, a still, an audio file, a transition
// window into the next clip, a short clip looping round, and a device in fixed output
// mode at twice and at half the clip's rate. The monitor output is on, so each frame's
// monitor block is built and pushed as well. Goal: none on the decoder and emit threads;
// what FFmpeg allocates inside its own calls (every thread) is counted beside them. Mbps: the
// bitrate of the movie played.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AllocationHook.h"
#include "BenchPlayback.h"
#include "ClipBitrate.h"
#include "DrivenMonitorOutput.h"
#include "RecordingSink.h"
#include "TestMedia.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
using orvelo::bench::reportClipBitrate;
using test::media::benchClip;
using test::media::BenchCodec;

constexpr double kStillSeconds = 12.0;
constexpr auto kWarmUp = 2s;
constexpr auto kCounted = 4s;
// The fixed output raster the small clip is fitted into.
constexpr int kFixedWidth = 1920;
constexpr int kFixedHeight = 1080;

// The movies' raster.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

test::MediaRecipe h264WithAac(double seconds) {
    return benchClip(BenchCodec::H264, kWidth, kHeight, "25", seconds, {.soundChannels = 2, .soundCodec = "aac"});
}

test::MediaRecipe proResWithPcm(double seconds) {
    return benchClip(BenchCodec::ProResHq, kWidth, kHeight, "25", seconds,
                     {.soundChannels = 6, .soundCodec = "pcm_s24le"});
}

test::MediaRecipe h264Silent(double seconds) { return benchClip(BenchCodec::H264, kWidth, kHeight, "25", seconds); }

test::MediaRecipe wavStereo(double seconds) {
    std::vector<std::string> arguments = test::audioRampInput(2, 48000, seconds);
    arguments.insert(arguments.end(), {"-c:a", "pcm_s24le"});
    return {"alloc-stereo.wav", arguments};
}

// What one path allocated over the counted stretch, per frame written.
struct Counted {
    double frames = 0;
    uint64_t all = 0;
    uint64_t large = 0;
    uint64_t decoder = 0;
    uint64_t emit = 0;
};

// Lets the pools reach their size, then counts while the player plays on.
Counted countSteadyPlay(VideoFilePlayer& player, std::chrono::milliseconds warmUp, std::chrono::milliseconds counted) {
    std::this_thread::sleep_for(warmUp);
    const BufferMonitor& monitor = player.parts().bufferMonitor;
    const int64_t fromFrame = monitor.framesProcessed();
    resetProcessAllocations();
    watchAllocationsOf(player.parts().run.emitThreadHandle(), 0);
    watchAllocationsOf(player.parts().run.decoderThreadHandle(), 1);
    std::this_thread::sleep_for(counted);
    Counted result{.frames = double(monitor.framesProcessed() - fromFrame),
                   .all = processAllocations(),
                   .large = processLargeAllocations(),
                   .decoder = watchedAllocations(1),
                   .emit = watchedAllocations(0)};
    watchAllocationsOf(0, 0);
    watchAllocationsOf(0, 1);
    return result;
}

void report(benchmark::State& state, const Counted& counted) {
    if (counted.frames < 1) {
        state.SkipWithError("no frame was written while counting");
        return;
    }
    state.counters["frames"] = counted.frames;
    state.counters["allocs_per_frame"] = double(counted.all) / counted.frames;
    state.counters["large_allocs_per_frame"] = double(counted.large) / counted.frames;
    state.counters["decoder_allocs_per_frame"] = double(counted.decoder) / counted.frames;
    state.counters["emit_allocs_per_frame"] = double(counted.emit) / counted.frames;
}

// A player writing into `sink` with the monitor output on a device that is never pulled
// (its ring fills and then drops, as a stalled sound card would).
struct BenchPlayer {
    explicit BenchPlayer(std::unique_ptr<IVideoOutputSink> sink) {
        player.parts().sink.install(std::move(sink));
        player.parts().monitorAudio.useOutputFactory(monitorDevice->factory());
        player.parts().monitorAudio.setMonitorAudio(true, "");
    }
    std::shared_ptr<test::DrivenMonitorDevice> monitorDevice = std::make_shared<test::DrivenMonitorDevice>();
    VideoFilePlayer player;
};

// `load` loads the clip into the player; false skips the path.
void steadyPlay(benchmark::State& state, const std::function<bool(VideoFilePlayer&)>& load,
                std::chrono::milliseconds warmUp = kWarmUp, std::chrono::milliseconds counted = kCounted) {
    for (auto _ : state) {
        BenchPlayer bench(std::make_unique<PacedSink>(25.0));
        if (!load(bench.player)) {
            state.SkipWithError("the clip could not be made or loaded");
            return;
        }
        bench.player.play();
        report(state, countSteadyPlay(bench.player, warmUp, counted));
        bench.player.stop();
    }
}

// Loads the movie, its bitrate reported.
bool loadMovie(benchmark::State& state, VideoFilePlayer& player, const test::MediaRecipe& recipe) {
    const std::string path = test::testMediaPath(recipe);
    if (path.empty() || !player.loadVideoFile(path)) return false;
    reportClipBitrate(state, path);
    return true;
}

void BM_Allocations_MovieWithAac(benchmark::State& state) {
    steadyPlay(state, [&state](VideoFilePlayer& player) { return loadMovie(state, player, h264WithAac(12)); });
}

void BM_Allocations_MovieWithPcm(benchmark::State& state) {
    steadyPlay(state, [&state](VideoFilePlayer& player) { return loadMovie(state, player, proResWithPcm(12)); });
}

void BM_Allocations_MovieWithoutSound(benchmark::State& state) {
    steadyPlay(state, [&state](VideoFilePlayer& player) { return loadMovie(state, player, h264Silent(12)); });
}

void BM_Allocations_Still(benchmark::State& state) {
    steadyPlay(state, [](VideoFilePlayer& player) {
        const std::string path = test::testMediaPath(test::media::pngStill());
        return !path.empty() && player.loadMediaFile(path, "", kStillSeconds);
    });
}

void BM_Allocations_AudioFile(benchmark::State& state) {
    steadyPlay(state, [](VideoFilePlayer& player) {
        const std::string path = test::testMediaPath(wavStereo(12));
        return !path.empty() && player.loadMediaFile(path, "", 0);
    });
}

// A 10 s clip cross-fading for its last 8 s into the next: counted inside the window.
void BM_Allocations_TransitionWindow(benchmark::State& state) {
    steadyPlay(
        state,
        [&state](VideoFilePlayer& player) {
            const std::string next = test::testMediaPath(h264WithAac(12));
            if (next.empty() || !loadMovie(state, player, h264WithAac(10))) return false;
            player.setOutgoingTransition(kTransitionCrossFade, 8.0, 0, 0);
            return player.preloadNextVideo(next, false, -1, -1, false);
        },
        3s, 4s);
}

// A one-second clip looping round: each wrap's reader rebuild is counted with its frames.
void BM_Allocations_LoopWrap(benchmark::State& state) {
    steadyPlay(state, [&state](VideoFilePlayer& player) {
        if (!loadMovie(state, player, h264WithAac(1))) return false;
        player.setLooping(true);
        return true;
    });
}

// A small clip with sound into a device in fixed output mode at `outputRate`: upsampled,
// each frame is written twice with half its sound each time; decimated, one write carries
// two frames' sound. The device takes every write at once and notes it into room
// reserved beforehand.
void deviceInFixedMode(benchmark::State& state, const std::string& clipRate, double outputRate) {
    const std::string path = test::testMediaPath(
        benchClip(BenchCodec::H264, 320, 180, clipRate, 600, {.soundChannels = 2, .soundCodec = "aac"}));
    if (!path.empty()) reportClipBitrate(state, path);
    for (auto _ : state) {
        auto device = std::make_unique<test::RecordingSink>();
        device->initialize();
        const std::shared_ptr<test::RecordingSinkLog> log = device->log();
        log->frames.reserve(100'000);
        BenchPlayer bench(std::move(device));
        // As the application sets them: its converters are set up for the output raster.
        bench.player.setDefaultOutputFormat(kFixedWidth, kFixedHeight, outputRate);
        bench.player.setAJAOutputMode(true);
        if (path.empty() || !bench.player.loadVideoFile(path)) {
            state.SkipWithError("the clip could not be made or loaded");
            return;
        }
        bench.player.play();
        report(state, countSteadyPlay(bench.player, 1s, 2s));
        bench.player.stop();
    }
}

void BM_Allocations_DeviceUpsampling(benchmark::State& state) { deviceInFixedMode(state, "25", 50.0); }
void BM_Allocations_DeviceDecimation(benchmark::State& state) { deviceInFixedMode(state, "50", 25.0); }

BENCHMARK(BM_Allocations_MovieWithAac)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_MovieWithPcm)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_MovieWithoutSound)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_Still)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_AudioFile)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_TransitionWindow)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_LoopWrap)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_DeviceUpsampling)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Allocations_DeviceDecimation)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orvelo::engine::bench
