// The preview pacer over ten seconds of a real-looking source: frames written by the
// emit thread with a few milliseconds of jitter, drained at each display refresh.
// Counters report what reached the screen; goal for 25 fps on 60 Hz: at least 248 of
// 250 frames shown, no stall. The 23.976 source is announced as 24 (the clip's nominal
// rate), and a 120 Hz display shows each frame of a 60 fps source on every other refresh.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "player/PreviewPacer.h"

namespace {

struct Simulation {
    double sourceFps;
    double hintFps;
    double displayHz;
};

void simulatePacing(benchmark::State& state, const Simulation& simulation) {
    constexpr double kSeconds = 10.0;
    const int frames = int(std::floor(simulation.sourceFps * kSeconds));
    const int refreshes = int(simulation.displayHz * kSeconds) + 30;
    const double period = 1.0 / simulation.displayHz;

    // Arrival refresh of every frame, fixed for all iterations.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::vector<int> arrivalRefresh(size_t(frames), 0);
    for (int frame = 0; frame < frames; ++frame) {
        const double written = double(frame) / simulation.sourceFps + 0.004 + jitter(random);
        arrivalRefresh[size_t(frame)] = int(std::ceil(written / period));
    }

    orvelo::PreviewPacerStats totals;
    int distinctShown = 0;
    for (auto _ : state) {
        orvelo::PreviewPacer<int> pacer;
        std::vector<int> arrived;
        arrived.reserve(8);
        int next = 0;
        int lastShown = -1;
        distinctShown = 0;
        for (int refresh = 1; refresh <= refreshes; ++refresh) {
            arrived.clear();
            while (next < frames && arrivalRefresh[size_t(next)] <= refresh) arrived.push_back(next++);
            if (auto shown = pacer.tick(arrived, 1, simulation.hintFps, period); shown && *shown != lastShown) {
                lastShown = *shown;
                ++distinctShown;
            }
        }
        totals = pacer.stats();
        benchmark::DoNotOptimize(lastShown);
    }
    state.counters["frames"] = frames;
    state.counters["shown"] = distinctShown;
    state.counters["dropped"] = double(totals.dropped);
    state.counters["stalls"] = double(totals.stalls);
    state.counters["held"] = double(totals.held);
    state.counters["skipped"] = double(totals.skipped);
    state.counters["rateFps"] = totals.rate * simulation.displayHz;
}

void BM_Pacer25On60(benchmark::State& state) { simulatePacing(state, {25, 25, 60}); }
void BM_Pacer23976HintedAs24On60(benchmark::State& state) { simulatePacing(state, {24000.0 / 1001, 24, 60}); }
void BM_Pacer60On120(benchmark::State& state) { simulatePacing(state, {60, 60, 120}); }
void BM_Pacer25On120(benchmark::State& state) { simulatePacing(state, {25, 25, 120}); }

BENCHMARK(BM_Pacer25On60);
BENCHMARK(BM_Pacer23976HintedAs24On60);
BENCHMARK(BM_Pacer60On120);
BENCHMARK(BM_Pacer25On120);

}  // namespace
