// Writing one frame of LTC into a programme channel, as the decoder does for every frame.
// Goal: at most 20 µs per frame, at the longest frame (23.976 fps, 2002 samples).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/LtcWriter.h"

namespace orvelo::engine {
namespace {

void BM_WriteLTCToChannel(benchmark::State& state) {
    const auto samples = int64_t(state.range(0));
    std::vector<int32_t> block(size_t(samples) * kLtcBlockChannels, 0);
    int32_t polarity = 1;
    int32_t frame = 0;
    for (auto _ : state) {
        // A new timecode every frame, so that the bits are packed each time.
        writeLTCToChannel(block.data(), samples, 15, {23, 59, 59, frame}, false, polarity, 0.5f);
        benchmark::DoNotOptimize(block.data());
        frame = (frame + 1) % 24;
    }
}
BENCHMARK(BM_WriteLTCToChannel)->Arg(2002)->Arg(1602)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo::engine
