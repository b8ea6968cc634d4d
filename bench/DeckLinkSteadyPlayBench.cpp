// The DeckLink sink in steady play on the simulated DeckLink library, as the emit thread
// drives it (on a thread of the emit thread's scheduling): a slot wait, then one 1080p
// frame with its audio, for four seconds at 50 fps.
// Goals: the device holds its limit of four frames ahead of the hardware after every
// write once started, and the completions come at a regular interval (smoothness at
// least 0.95). Both are printed as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/playback/PlaybackThread.h"

namespace orvelo::engine::bench {
namespace {

constexpr int kFrames = 200;
constexpr int kSettleFrames = 10;
constexpr uint32_t kSampleFrames50 = 960;

void BM_DeckLinkSteadyPlay(benchmark::State& state) {
    if (!test::simulatedDeckLink().loaded()) {
        state.SkipWithError("the simulated DeckLink library was not found");
        return;
    }
    test::useDeckLinkDevices("[" + test::DeckLinkDeviceJson{}.text() + "]");
    auto picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
    for (size_t i = 0; i < picture->dataSize(); ++i) picture->data()[i] = uint8_t(i * 31 + (i >> 12));
    const std::vector<uint8_t> audio(kSampleFrames50 * 64, 0x5A);

    for (auto _ : state) {
        BMDDeviceSink sink(0);
        if (!sink.initialize() || !sink.configure({1920, 1080, 50, false})) {
            state.SkipWithError("the simulated device could not be configured");
            return;
        }
        int atLimit = 0;
        int32_t lowest = 6;
        std::thread writer([&] {
            applyPlaybackScheduling(pthread_self(), PlaybackThreadRole::Emit);
            for (int n = 0; n < kFrames; ++n) {
                sink.waitForNextFrameTime();
                sink.writeFrame(picture.get(), audio.data(), audio.size());
                if (n < kSettleFrames) continue;
                const int32_t level = sink.deviceBufferLevel();
                lowest = std::min(lowest, level);
                if (level == 4) ++atLimit;
            }
        });
        writer.join();
        state.counters["in_flight_at_limit"] = double(atLimit) / (kFrames - kSettleFrames);
        state.counters["in_flight_lowest"] = lowest;
        state.counters["smoothness"] = sink.observedSmoothness();
        state.counters["observed_fps"] = sink.observedFPS();
    }
}
BENCHMARK(BM_DeckLinkSteadyPlay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvelo::engine::bench
