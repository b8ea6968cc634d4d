// The external display on a simulated 60 Hz screen over a long run (an hour of frames at
// each common rate, on the display's virtual refresh): the refreshes each frame waited
// against the rate's expected cadence, waits off that cadence, jumps of the presentation
// grid (re-anchors) and frames counted as dropped. Goal: the expected cadence, no
// re-anchor and no drop. The time per frame is the sink's own cost on the emit thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "SimulatedExternalDisplay.h"
#include "engine/base/FourCC.h"
#include "engine/output/display/ExternalDisplaySink.h"

namespace orvelo::engine::bench {
namespace {

using test::SimulatedExternalDisplay;

constexpr double kRefreshHz = 60;
constexpr double kRunSeconds = 3600;

void BM_ExternalDisplayCadence(benchmark::State& state) {
    // A rate given as 23976, 29970 or 59940 is the NTSC rate 1000/1001 of the next whole one.
    const int64_t thousandths = state.range(0);
    const double fps =
        thousandths % 1000 == 0 ? double(thousandths) / 1000 : std::ceil(double(thousandths) / 1000) * 1000 / 1001;
    const int frames = int(fps * kRunSeconds);
    const double expectedPerFrame = std::max(kRefreshHz / fps, 1.0);
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
    std::memset(picture->data(), 0, picture->dataSize());

    double measuredPerFrame = 0;
    int offCadence = 0;
    int gridJumps = 0;
    uint64_t dropped = 0;
    for (auto _ : state) {
        auto owned =
            std::make_unique<SimulatedExternalDisplay>(std::vector<test::SimulatedScreen>{{1, 1920, 1080, kRefreshHz}});
        SimulatedExternalDisplay* display = owned.get();
        ExternalDisplaySink sink(1, std::move(owned));
        sink.initialize();
        sink.configure({1920, 1080, fps, false});
        for (int i = 0; i < frames; ++i) {
            sink.waitForNextFrameTime();
            sink.writeFrame(picture.get(), nullptr, 0);
        }
        state.PauseTiming();
        const auto queued = display->record().queued;
        offCadence = 0;
        gridJumps = 0;
        for (size_t i = 1; i < queued.size(); ++i) {
            const uint64_t step = queued[i].refresh - queued[i - 1].refresh;
            if (step != uint64_t(std::floor(expectedPerFrame)) && step != uint64_t(std::ceil(expectedPerFrame)))
                ++offCadence;
            if (std::fabs(queued[i].pts - queued[i - 1].pts - 1 / fps) > 1e-6) ++gridJumps;
        }
        measuredPerFrame = double(queued.back().refresh - queued.front().refresh) / double(queued.size() - 1);
        dropped = sink.framesDropped();
        sink.shutdown();
        state.ResumeTiming();
    }
    state.counters["expected_refreshes_per_frame"] = expectedPerFrame;
    state.counters["measured_refreshes_per_frame"] = measuredPerFrame;
    state.counters["waits_off_cadence"] = offCadence;
    state.counters["reanchors"] = gridJumps;
    state.counters["dropped"] = double(dropped);
    state.counters["frame_cost"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 23.976, 25, 29.97, 50 and 59.94 fps, in thousandths.
BENCHMARK(BM_ExternalDisplayCadence)
    ->ArgName("fps_x1000")
    ->Arg(23976)
    ->Arg(25000)
    ->Arg(29970)
    ->Arg(50000)
    ->Arg(59940)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::engine::bench
