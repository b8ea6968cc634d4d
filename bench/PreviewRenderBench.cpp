// Preview render cost per frame, on the render thread alone and with the renderer's
// helper band, into an image and tables kept from frame to frame as the renderer keeps
// them. Goals on one core: UHD v210 into 960 × 540 within 2.5 ms, 1080p v210 into
// 800 × 450 within 1.2 ms.

#include <benchmark/benchmark.h>

#include <cstring>

#include "player/EnginePicture.h"
#include "player/PreviewBandPool.h"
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

void renderPreview(benchmark::State& state, int32_t width, int32_t height, QSize pixelSize, bool helperBand) {
    const EnginePicture picture = rampV210(width, height);
    const orvelo::PreviewBandPool pool;
    const orvelo::PreviewBands oneBand;
    orvelo::PreviewBoxFilter filter;
    QImage image(pixelSize, QImage::Format_RGB32);
    for (auto _ : state) {
        orvelo::drawPreviewImage(picture, image, filter, helperBand ? pool.bands() : oneBand);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(renderPreview, UhdV210To960x540_OneThread, 3840, 2160, QSize(960, 540), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, UhdV210To960x540_TwoBands, 3840, 2160, QSize(960, 540), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, Hd1080pV210To800x450_OneThread, 1920, 1080, QSize(800, 450), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(renderPreview, Hd1080pV210To800x450_TwoBands, 1920, 1080, QSize(800, 450), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
