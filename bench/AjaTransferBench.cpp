// One frame's transfer to a simulated AJA card with its audio and timecodes, as the AJA
// sink makes it once per output frame on the emit thread: the card's transfer alone, and
// the sink's whole writeFrame (timecodes, transfer, status read, measurements). Goal: at
// most 1 ms per frame at 1080p, so the simulated card stands in for a real one without
// slowing playback.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "devices/aja/SimulatedAjaCard.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "devices/aja/SimulatedCardConfig.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/aja/AJADeviceSink.h"

namespace orvelo::devices::aja::bench {
namespace {

constexpr AjaChannel kChannel = AjaChannel::Channel1;
constexpr int32_t kRingEnd = 14;
constexpr uint32_t kAudioBytes = 1920 * 64;  // one 25 fps frame of 16 channels of 32-bit samples

std::unique_ptr<SimulatedAjaCard> cardAt(AjaVideoFormat format) {
    const SimulatedCardsConfigResult parsed = parseSimulatedCardsConfig(R"({"cards": [{}]})");
    if (!parsed.config) return nullptr;
    auto card = std::make_unique<SimulatedAjaCard>(parsed.config->cards.front());
    if (!card->setVideoFormat({kChannel}, format) ||
        !card->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, kAutoCirculateWithRp188, 1, 0,
                                          kRingEnd))
        return nullptr;
    return card;
}

void BM_AjaTransfer(benchmark::State& state) {
    const auto format = AjaVideoFormat(state.range(0));
    auto card = cardAt(format);
    if (!card) {
        state.SkipWithError("the simulated card refused the format");
        return;
    }
    // Any content costs the same; a pattern keeps the bytes from being all alike.
    std::vector<uint8_t> picture(videoWriteSize(format, AjaPixelFormat::YCbCr10));
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 31 + (i >> 12));
    const std::vector<uint8_t> audio(kAudioBytes, 0x5A);
    AjaTransfer transfer;
    transfer.video = picture.data();
    transfer.videoBytes = uint32_t(picture.size());
    transfer.audio = audio.data();
    transfer.audioBytes = kAudioBytes;
    transfer.setAllOutputTimecodes(makeRp188({1, 0, 0, 0, false}, AjaTimecodeFormat::Fps25));
    transfer.setTimecode(AjaTimecodeIndex::Ltc1, makeRp188({1, 0, 0, 0, false}, AjaTimecodeFormat::Fps25));
    for (auto _ : state) {
        if (!card->autoCirculateTransfer(kChannel, transfer)) {
            // The ring is full: the stopped card shows nothing, so empty it off the clock.
            state.PauseTiming();
            card->autoCirculateFlush(kChannel, false);
            state.ResumeTiming();
            if (!card->autoCirculateTransfer(kChannel, transfer)) {
                state.SkipWithError("the simulated card refused a transfer into an empty ring");
                return;
            }
        }
    }
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_AjaTransfer)
    ->ArgName("format")
    ->Arg(int64_t(AjaVideoFormat::F1080p2500))
    ->Arg(int64_t(AjaVideoFormat::F4x1920x1080p2500))
    ->Unit(benchmark::kMillisecond);

void BM_AjaSinkWriteFrame(benchmark::State& state) {
    const SimulatedCardsConfigResult parsed = parseSimulatedCardsConfig(R"({"cards": [{}]})");
    auto driver = std::make_shared<SimulatedAjaDriver>(*parsed.config);
    engine::AJADeviceSink sink(0, AjaCardScanner(driver));
    const auto width = int32_t(state.range(0));
    const auto height = int32_t(state.range(1));
    if (!sink.initialize() || !sink.configure({width, height, 25.0, false})) {
        state.SkipWithError("the simulated card refused the output");
        return;
    }
    auto picture =
        engine::RetainedPixelBuffer::adopt(engine::PixelBuffer::create(engine::kPixelFormatV210, width, height));
    for (size_t i = 0; i < picture->dataSize(); ++i) picture->data()[i] = uint8_t(i * 31 + (i >> 12));
    const std::vector<uint8_t> audio(kAudioBytes, 0x5A);
    for (auto _ : state) {
        if (sink.deviceBufferLevel() >= kRingEnd - 1) {
            // The card shows one frame per 40 ms; empty its ring off the clock.
            state.PauseTiming();
            sink.flushPendingFrames();
            state.ResumeTiming();
        }
        sink.setNextFrameTimecode(1, 0, 0, 0, false);
        sink.setNextFrameAnalogLTC(1, 0, 0, 0, false);
        if (!sink.writeFrame(picture.get(), audio.data(), audio.size())) {
            state.SkipWithError("the sink refused a frame");
            break;
        }
    }
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_AjaSinkWriteFrame)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::devices::aja::bench
