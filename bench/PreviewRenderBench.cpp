// Preview render cost per frame on one core. Goals: UHD v210 into 960 × 540 within
// 4 ms, 1080p v210 into 800 × 450 within 2 ms.

#include <benchmark/benchmark.h>

#include <cstring>

#include "player/EnginePicture.h"
#include "player/PreviewImage.h"

namespace {

using orvelo::EnginePicture;

// A horizontal luma ramp with neutral chroma: content does not change the cost, but a
// ramp keeps the arithmetic honest.
EnginePicture rampV210(int32_t width, int32_t height) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(orvelo::kPixelFormatV210, width, height));
    for (int32_t line = 0; line < height; ++line) {
        auto* words = reinterpret_cast<uint32_t*>(picture.row(line));
        const size_t count = picture.bytesPerRow() / 4;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t y = 64 + uint32_t(i * 876 / count);
            words[i] = 512u | y << 10 | 512u << 20;
        }
    }
    return picture;
}

void renderPreview(benchmark::State& state, int32_t width, int32_t height, QSize pixelSize) {
    const EnginePicture picture = rampV210(width, height);
    for (auto _ : state) {
        QImage image = orvelo::renderPreviewImage(picture, pixelSize);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PreviewUhdV210To960x540(benchmark::State& state) { renderPreview(state, 3840, 2160, QSize(960, 540)); }
void BM_Preview1080pV210To800x450(benchmark::State& state) { renderPreview(state, 1920, 1080, QSize(800, 450)); }

BENCHMARK(BM_PreviewUhdV210To960x540)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview1080pV210To800x450)->Unit(benchmark::kMillisecond);

}  // namespace
