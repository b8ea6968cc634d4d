// The countdown's DeckLink picture: one full state (digits, current clip, bookmark and next
// clip) rendered at 1920 × 1080, as the output does on the main thread for every new state
// while a clip plays (ten times a second).

#include <benchmark/benchmark.h>

#include "countdown/CountdownBMDOutput.h"

namespace {

orvelo::CountdownState fullState(int64_t seconds) {
    orvelo::CountdownState state;
    state.hasClip = true;
    state.isPlaying = true;
    state.remainingSeconds = seconds;
    state.formatted = orvelo::countdownText(orvelo::CountdownFormat::hhmmss, seconds);
    state.colorName = orvelo::CountdownColor::orange;
    state.currentClipName = QStringLiteral("Opening titles with a long name");
    state.nextClipName = QStringLiteral("Interview, part two");
    state.bookmarkName = QStringLiteral("Applause");
    state.bookmarkRemaining = 42;
    state.bookmarkFormatted = QStringLiteral("00:00:42");
    return state;
}

void BM_CountdownBMDRenderFullState(benchmark::State& run) {
    int64_t seconds = 3600;
    for (auto _ : run) {
        // A new state each time, as while a clip plays.
        const QImage picture = orvelo::CountdownBMDOutput::render(fullState(seconds--));
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_CountdownBMDRenderFullState)->Unit(benchmark::kMillisecond);

}  // namespace
