// The monitor's two real-time sides, the emit thread's push and the sound device's
// callback, at 16 lanes with a 250 ms delay: heap allocations on them (the goal is none)
// and the push-to-device latency, which should be the delay plus at most the priming
// and the device's buffers.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <memory>
#include <vector>

#include "AllocationHook.h"
#include "DrivenMonitorOutput.h"
#include "MonitorSignal.h"
#include "engine/audio/MonitorAudio.h"

namespace orvelo::engine::bench {
namespace {

constexpr int kLanes = 16;
constexpr int64_t kFramesPerPush = 1920;  // one 25 fps frame
constexpr int64_t kFramesPerBuffer = 1024;
// One second of signal, pushed round and round.
constexpr int64_t kSignalFrames = 48000;
constexpr int kDelayMs = 250;

// The signal frame a monitor sample of lane 0 carries (see MonitorSignal).
int64_t signalFrameOf(float sample) { return (int64_t(double(sample) * 2147483648.0) >> 8) / 16; }

void BM_MonitorPushAndCallback(benchmark::State& state) {
    auto device = std::make_shared<test::DrivenMonitorDevice>();
    MonitorAudio monitor;
    monitor.useOutputFactory(device->factory());
    monitor.setRouting(nullptr, kLanes);
    monitor.setDelayMs(kDelayMs);
    monitor.setMonitorAudio(true, "");
    const std::vector<int32_t> signal = test::monitorBlock(0, kSignalFrames, kLanes);
    std::vector<float> buffer(size_t(kFramesPerBuffer) * kLanes);

    int64_t pushed = 0;
    int64_t pulled = 0;
    int64_t worstLatency = 0;
    watchAllocationsOf(pthread_self());
    for (auto _ : state) {
        const int64_t offset = pushed % kSignalFrames;
        monitor.push(&signal[size_t(offset) * kLanes], size_t(kFramesPerPush) * kLanes * sizeof(int32_t), kLanes);
        pushed += kFramesPerPush;
        // The device keeps pace with the pushes, a buffer at a time.
        for (; pulled + kFramesPerBuffer <= pushed; pulled += kFramesPerBuffer) {
            device->pullInto(buffer.data(), kFramesPerBuffer);
            const float newest = buffer[size_t(kFramesPerBuffer - 1) * kLanes];
            if (newest == 0.0F) continue;
            const int64_t latency = (pushed - 1 - signalFrameOf(newest) + kSignalFrames) % kSignalFrames;
            worstLatency = std::max(worstLatency, latency);
        }
    }
    const uint64_t allocations = watchedAllocations();
    watchAllocationsOf(0);
    state.counters["allocations"] = double(allocations);
    state.counters["latency_ms"] = double(worstLatency) / 48.0;
    state.counters["delay_ms"] = kDelayMs;
}

}  // namespace
}  // namespace orvelo::engine::bench

BENCHMARK(orvelo::engine::bench::BM_MonitorPushAndCallback)->Unit(benchmark::kMicrosecond);
