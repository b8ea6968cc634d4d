// Fitting the next clip's v210 frame into the raster on air, once per frame of a
// transition window on the decoder thread. Goals: well within a 50 fps frame (20 ms)
// for 720p into 1080p and 1080p into UHD, and no allocation per frame once warmed up.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include "AllocationHook.h"
#include "V210Pictures.h"
#include "engine/picture/V210Scaler.h"

namespace orvelo::engine::bench {
namespace {

// Any content costs the same.
using test::filledV210Picture;

void BM_V210Scaler(benchmark::State& state) {
    const RetainedPixelBuffer source = filledV210Picture(int32_t(state.range(0)), int32_t(state.range(1)), 0x15);
    RetainedPixelBuffer out = filledV210Picture(int32_t(state.range(2)), int32_t(state.range(3)), 0);
    V210Scaler scaler;
    scaler.scaleInto(*source, *out);  // warms up for this pair of rasters
    watchAllocationsOf(pthread_self());
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.scaleInto(*source, *out));
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(watchedAllocations());
    watchAllocationsOf(0);
}
BENCHMARK(BM_V210Scaler)
    ->ArgNames({"from_w", "from_h", "to_w", "to_h"})
    ->Args({1280, 720, 1920, 1080})
    ->Args({1920, 1080, 3840, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine::bench
