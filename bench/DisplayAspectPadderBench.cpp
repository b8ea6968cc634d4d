// Padding each frame for the external display on the emit thread. Goal: an SD picture
// padded for an HD screen in at most 1 ms, and no allocation per frame once the pool is
// warm.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstring>

#include "AllocationHook.h"
#include "engine/base/FourCC.h"
#include "engine/output/display/DisplayAspectPadder.h"

namespace orvelo::engine::bench {
namespace {

void BM_DisplayAspectPadder(benchmark::State& state) {
    const uint32_t format = state.range(0) == 0 ? kPixelFormatV210 : kPixelFormatBGRA;
    RetainedPixelBuffer frame =
        RetainedPixelBuffer::adopt(PixelBuffer::create(format, int32_t(state.range(1)), int32_t(state.range(2))));
    std::memset(frame->data(), 0x15, frame->dataSize());  // any content costs the same
    PixelBufferAttachments attachments;
    attachments.pixelAspectHorizontal = int32_t(state.range(3));
    attachments.pixelAspectVertical = int32_t(state.range(4));
    frame->setAttachments(attachments);
    DisplayAspectPadder padder;
    padder.copyPadded(frame.get(), 1920, 1080);  // warms up the pool
    watchAllocationsOf(pthread_self());
    for (auto _ : state) {
        RetainedPixelBuffer canvas = padder.copyPadded(frame.get(), 1920, 1080);
        benchmark::DoNotOptimize(canvas.get());
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(watchedAllocations());
    watchAllocationsOf(0);
}
// PAL 4:3 (16:15) pillarboxed and NTSC 16:9 (40:33) letterboxed, in v210 and BGRA.
BENCHMARK(BM_DisplayAspectPadder)
    ->ArgNames({"bgra", "w", "h", "aspect_h", "aspect_v"})
    ->Args({0, 720, 576, 16, 15})
    ->Args({0, 720, 480, 40, 33})
    ->Args({1, 720, 576, 16, 15})
    ->Args({1, 720, 480, 40, 33})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo::engine::bench
