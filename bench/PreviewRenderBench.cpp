// Preview render cost per frame, on the render thread alone and with the renderer's
// helper band, into an image and tables kept from frame to frame as the renderer keeps
// them. Goals on one core: UHD v210 into 960 × 540 within 2.5 ms, 1080p v210 into
// 800 × 450 within 1.2 ms.
//
// Every case draws a frame that is not in the drawing core's caches, as each new frame
// from the engine is not (another core decoded it, frames earlier): the picture is
// flushed out of the caches between iterations, outside the timed part. Drawing one
// picture again and again would time it from the cache, which a UHD frame only partly
// fits and a 1080p frame wholly does, so the two sizes would not be timed alike.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "player/EnginePicture.h"
#include "player/PreviewBandPool.h"
#include "player/PreviewImage.h"
#include "player/PreviewV210Rows.h"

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

// Writes back and drops every cache line of the picture; a no-op where the processor
// has no such instruction, which then times the picture from the cache.
void flushFromCaches(const EnginePicture& picture) {
#if defined(__x86_64__)
    const size_t bytes = picture.bytesPerRow() * size_t(picture.height());
    for (size_t offset = 0; offset < bytes; offset += 64) _mm_clflush(picture.data() + offset);
    _mm_mfence();
#else
    (void)picture;
#endif
}

// Times one draw per iteration, the picture flushed from the caches before each.
template <typename Draw>
void timeFreshFrames(benchmark::State& state, const EnginePicture& picture, const QImage& image, Draw draw) {
    for (auto _ : state) {
        state.PauseTiming();
        flushFromCaches(picture);
        state.ResumeTiming();
        draw();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void renderPreview(benchmark::State& state, int32_t width, int32_t height, QSize pixelSize, bool helperBand) {
    const EnginePicture picture = rampV210(width, height);
    const orvelo::PreviewBandPool pool;
    const orvelo::PreviewBands oneBand;
    orvelo::PreviewBoxFilter filter;
    QImage image(pixelSize, QImage::Format_RGB32);
    timeFreshFrames(state, picture, image,
                    [&] { orvelo::drawPreviewImage(picture, image, filter, helperBand ? pool.bands() : oneBand); });
}

// The same on one thread with a narrower v210 kernel than this processor's widest, as a
// processor without AVX-512 (or without AVX2) runs it.
void renderPreviewWithKernel(benchmark::State& state, int32_t width, int32_t height, QSize pixelSize,
                             orvelo::PreviewV210Rows::Kernel kernel) {
    const EnginePicture picture = rampV210(width, height);
    const orvelo::PreviewV210Rows rows(false, kernel);
    const orvelo::PreviewParams params = orvelo::fitPreview(width, height, pixelSize.width(), pixelSize.height());
    orvelo::PreviewBoxFilter filter;
    QImage image(pixelSize, QImage::Format_RGB32);
    timeFreshFrames(state, picture, image, [&] { filter.draw(picture, rows, params, image); });
}

struct PreviewSize {
    const char* name;
    int32_t width;
    int32_t height;
    QSize pixelSize;
};

constexpr PreviewSize kPreviewSizes[] = {{"UhdV210To960x540", 3840, 2160, QSize(960, 540)},
                                         {"Hd1080pV210To800x450", 1920, 1080, QSize(800, 450)}};

// Each size on one thread and in two bands, then on one thread with each narrower kernel.
const bool kRegistered = [] {
    const auto timed = [](benchmark::internal::Benchmark* case_) {
        case_->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const PreviewSize& size : kPreviewSizes) {
        const std::string base = size.name;
        timed(benchmark::RegisterBenchmark(("renderPreview/" + base + "_OneThread").c_str(), renderPreview, size.width,
                                           size.height, size.pixelSize, false));
        timed(benchmark::RegisterBenchmark(("renderPreview/" + base + "_TwoBands").c_str(), renderPreview, size.width,
                                           size.height, size.pixelSize, true));
    }
    for (const auto& [kernel, kernelName] : {std::pair{orvelo::PreviewV210Rows::Kernel::UpToAvx2, "Avx2"},
                                             std::pair{orvelo::PreviewV210Rows::Kernel::FourGroups, "FourGroups"}}) {
        for (const PreviewSize& size : kPreviewSizes) {
            timed(benchmark::RegisterBenchmark(
                ("renderPreviewWithKernel/" + std::string(size.name) + "_OneThread_" + kernelName).c_str(),
                renderPreviewWithKernel, size.width, size.height, size.pixelSize, kernel));
        }
    }
    return true;
}();

}  // namespace
