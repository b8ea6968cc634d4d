// The main thread's share of the preview per frame during UHD play. The render thread
// draws each frame; the main thread only handles the repaint the finished image asks
// for, and that handling is what is timed. Goal: within 1 ms per frame.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <chrono>

#include "player/AJAFramePreviewNSView.h"
#include "player/EnginePicture.h"

namespace {

using orvelo::EnginePicture;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "orvelo_player_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives as long as the process
}

EnginePicture flatUhd(uint32_t luma) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(orvelo::kPixelFormatV210, 3840, 2160));
    for (int32_t line = 0; line < picture.height(); ++line) {
        auto* words = reinterpret_cast<uint32_t*>(picture.row(line));
        for (size_t i = 0; i < picture.bytesPerRow() / 4; ++i) words[i] = 512u | luma << 10 | 512u << 20;
    }
    return picture;
}

void mainThreadPerUhdFrame(benchmark::State& state) {
    ensureApplication();
    orvelo::AJAFramePreviewNSView view;
    view.resize(960, 540);
    view.show();
    QCoreApplication::processEvents();
    const std::array<EnginePicture, 2> frames{flatUhd(300), flatUhd(700)};
    size_t next = 0;
    for (auto _ : state) {
        view.renderNow(frames[next++ % frames.size()]);
        view.finishRendering();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(mainThreadPerUhdFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
