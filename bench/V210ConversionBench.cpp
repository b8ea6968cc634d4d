// Converting a 1080p BGRA picture (a still, a live page) to v210 on the calling thread.
// Goal: at most 8 ms, so that a page pushed at 30 fps converts well within its frame.

#include <benchmark/benchmark.h>

#include "engine/FourCC.h"
#include "engine/V210Converter.h"

namespace orvelo::engine {
namespace {

void BM_BgraToV210At1080p(benchmark::State& state) {
    const RetainedPixelBuffer source = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 1920, 1080));
    // A ramp, so that every pixel is worked out rather than repeated.
    for (int32_t line = 0; line < source->height(); ++line)
        for (size_t byte = 0; byte < size_t(source->width()) * 4; ++byte)
            source->row(line)[byte] = uint8_t(byte * 7 + size_t(line) * 3);
    V210Converter converter;
    for (auto _ : state) {
        RetainedPixelBuffer v210 = converter.convert(source.get());
        benchmark::DoNotOptimize(v210.get());
    }
}
BENCHMARK(BM_BgraToV210At1080p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine
