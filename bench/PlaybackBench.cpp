// The engine's playback threads against their goals:
//  - emit wake-up lateness against the frame grid, p50/p99, at real-time and at normal
//    priority, while another core is kept busy;
//  - start-gate accuracy on a 1080p H.264 clip: fire instant to the sink write, goal
//    p50 <= 0.1 ms and p99 <= 0.5 ms;
//  - sustained 1080p ProRes and H.264 play on 2 cores: frames decoded per second
//    against the clip's rate, the queue level in steady play, and allocations on the
//    emit thread per frame once running (goal 0).
// Mbps: the bitrate of the clip played.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AllocationHook.h"
#include "BenchPlayback.h"
#include "ClipBitrate.h"
#include "CoreLimit.h"
#include "RecordingSink.h"
#include "TestMedia.h"
#include "engine/base/EngineClock.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/playback/PlaybackThread.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
using orvelo::bench::reportClipBitrate;

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// Keeps one core busy while it lives.
class BusyCore {
public:
    BusyCore()
        : thread_([this] {
              while (running_) benchmark::DoNotOptimize(spins_++);
          }) {}
    ~BusyCore() {
        running_ = false;
        thread_.join();
    }

private:
    std::atomic<bool> running_{true};
    uint64_t spins_ = 0;
    std::thread thread_;
};

// The preview sink's frame grid, as the emit thread waits on it.
void emitWakeLateness(benchmark::State& state, PlaybackThreadRole role) {
    constexpr int kFrames = 250;
    BusyCore load;
    std::vector<double> latenessMs;
    for (auto _ : state) {
        PlaybackThread thread;
        thread.start(
            [&] {
                PreviewSink sink;
                sink.configure(VideoFormatSpec{1920, 1080, 50.0, false});
                sink.waitForNextFrameTime();
                for (int frame = 0; frame < kFrames; ++frame) {
                    const int64_t deadline = sink.nextDeadlineNs();
                    sink.waitForNextFrameTime();
                    const int64_t now = systemSteadyClock().nowNs();
                    latenessMs.push_back(double(now - deadline) / 1e6);
                }
            },
            role);
        thread.join();
    }
    state.counters["late_p50_ms"] = percentile(latenessMs, 0.5);
    state.counters["late_p99_ms"] = percentile(latenessMs, 0.99);
}

void BM_EmitWakeLateness_RealTime(benchmark::State& state) { emitWakeLateness(state, PlaybackThreadRole::Emit); }
void BM_EmitWakeLateness_NormalPriority(benchmark::State& state) {
    emitWakeLateness(state, PlaybackThreadRole::Decoder);
}

// A device that notes the engine clock at the first frame it is given.
std::atomic<int64_t> gFirstWriteNs{0};
std::atomic<bool> gGateReady{false};
void noteGateReady() { gGateReady = true; }

class FirstWriteSink final : public IVideoOutputSink {
public:
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return true; }
    void shutdown() override {}
    bool isReady() const override { return true; }
    bool configure(const VideoFormatSpec&) override { return true; }
    // Like the preview's first slot: the gated frame never waits for the grid.
    void waitForNextFrameTime() override {}
    bool writeFrame(const PixelBuffer*, const uint8_t*, size_t) override {
        int64_t none = 0;
        gFirstWriteNs.compare_exchange_strong(none, engineClockNs());
        return true;
    }
};

void BM_StartGateAccuracy(benchmark::State& state) {
    const std::string path = test::testMediaPath(test::media::h264At1080p());
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    reportClipBitrate(state, path);
    VideoFilePlayer player;
    player.parts().sink.install(std::make_unique<FirstWriteSink>());
    if (!player.loadVideoFile(path)) {
        state.SkipWithError("the clip did not load");
        return;
    }
    player.setGateReadyCallback(noteGateReady);
    std::vector<double> delaysMs;
    for (auto _ : state) {
        player.seekToFrame(0);
        gFirstWriteNs = 0;
        gGateReady = false;
        player.parts().startGate.armHold();
        player.play();
        pollUntil([] { return gGateReady.load(); }, 2s);
        const int64_t fireNs = engineClockNs() + 20'000'000;
        player.parts().startGate.armAt(fireNs);
        pollUntil([] { return gFirstWriteNs.load() != 0; }, 2s);
        delaysMs.push_back(double(gFirstWriteNs - fireNs) / 1e6);
        player.stop();
    }
    state.counters["gate_p50_ms"] = percentile(delaysMs, 0.5);
    state.counters["gate_p99_ms"] = percentile(delaysMs, 0.99);
}

void sustainedPlay(benchmark::State& state, const test::MediaRecipe& recipe) {
    const std::string path = test::testMediaPath(recipe);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    reportClipBitrate(state, path);
    const CoreLimit cores(2);
    double decodedFps = 0;
    double clipFps = 0;
    double levelSum = 0;
    int levelSamples = 0;
    int capacity = 0;
    uint64_t emitAllocations = 0;
    int64_t steadyFrames = 0;
    for (auto _ : state) {
        // As fast as the decoder goes: the device takes frames at once.
        {
            VideoFilePlayer player;
            auto sink = std::make_unique<test::RecordingSink>();
            const auto log = sink->log();
            player.parts().sink.install(std::move(sink));
            player.loadVideoFile(path);
            clipFps = player.getFileInfo().frameRate;
            const auto start = std::chrono::steady_clock::now();
            player.play();
            pollUntil([&] { return !player.isPlaying(); }, 60s);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            decodedFps = double(log->framesSnapshot().size()) / seconds;
        }
        // Paced at the clip rate, looping: the queue level and the emit thread's
        // allocations over three seconds of steady play.
        {
            VideoFilePlayer player;
            player.parts().sink.install(std::make_unique<PacedSink>(clipFps));
            player.loadVideoFile(path);
            player.setLooping(true);
            player.play();
            // Past warm-up: the picture pools and the display lag have reached their size.
            std::this_thread::sleep_for(2s);
            const BufferMonitor& monitor = player.parts().bufferMonitor;
            const int64_t fromFrame = monitor.framesProcessed();
            watchAllocationsOf(player.parts().run.emitThreadHandle());
            for (int sample = 0; sample < 30; ++sample) {
                int level = 0;
                player.getRamBufferStatus(level, capacity);
                levelSum += level;
                ++levelSamples;
                std::this_thread::sleep_for(100ms);
            }
            emitAllocations += watchedAllocations();
            watchAllocationsOf(0);
            steadyFrames += monitor.framesProcessed() - fromFrame;
            player.stop();
        }
    }
    state.counters["decoded_fps"] = decodedFps;
    state.counters["x_clip_rate"] = clipFps > 0 ? decodedFps / clipFps : 0;
    state.counters["queue_level"] = levelSamples > 0 ? levelSum / levelSamples : 0;
    state.counters["queue_capacity"] = capacity;
    state.counters["emit_allocs_per_frame"] = steadyFrames > 0 ? double(emitAllocations) / double(steadyFrames) : 0;
}

void BM_SustainedPlay_ProRes1080p(benchmark::State& state) { sustainedPlay(state, test::media::proRes1080p()); }
void BM_SustainedPlay_H264_1080p(benchmark::State& state) { sustainedPlay(state, test::media::h264At1080p()); }

BENCHMARK(BM_EmitWakeLateness_RealTime)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmitWakeLateness_NormalPriority)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StartGateAccuracy)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_SustainedPlay_ProRes1080p)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SustainedPlay_H264_1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orvelo::engine::bench
