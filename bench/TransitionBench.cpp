// Cost of one transition blend or fade to black per frame, on one thread, at 1080p and
// UHD. Goals: at most 5 ms a frame at 1080p and 16 ms at UHD, in every mode.

#include <benchmark/benchmark.h>

#include "V210Pictures.h"
#include "engine/base/PixelBuffer.h"
#include "engine/picture/FadeToBlack.h"
#include "engine/picture/TransitionBlend.h"

namespace orvelo::engine::bench {
namespace {

// Any content costs the same; B differs from A so that no blend is trivial.
using test::filledV210Picture;

void BM_TransitionBlend(benchmark::State& state) {
    const auto mode = uint32_t(state.range(0));
    const auto width = int32_t(state.range(1));
    const auto height = int32_t(state.range(2));
    const RetainedPixelBuffer a = filledV210Picture(width, height, 0x15);
    const RetainedPixelBuffer b = filledV210Picture(width, height, 0x2a);
    RetainedPixelBuffer out = filledV210Picture(width, height, 0);
    // Short of half way, where the dip still blends A (every progress costs the same).
    const TransitionParams params{mode, 0.4f, kTransitionFromLeft, TransitionBlend::packColorWords(0x3366CC)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(TransitionBlend::apply(*a, *b, *out, params));
        benchmark::ClobberMemory();
    }
}

void BM_FadeToBlack(benchmark::State& state) {
    const auto width = int32_t(state.range(0));
    const auto height = int32_t(state.range(1));
    RetainedPixelBuffer picture = filledV210Picture(width, height, 0x2a);
    FadeToBlack fade;
    for (auto _ : state) {
        RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, 0.4f);
        benchmark::DoNotOptimize(faded.get());
    }
}

void blendSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"mode", "width", "height"});
    for (int64_t mode : {kTransitionModeCrossFade, kTransitionModeSlide, kTransitionModeWipe, kTransitionModeDip}) {
        bench->Args({mode, 1920, 1080});
        bench->Args({mode, 3840, 2160});
    }
}

BENCHMARK(BM_TransitionBlend)->Apply(blendSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeToBlack)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine::bench
