// The programme audio's per-frame block: 16 channels merged from two slots, routed away
// from the identity, with a gain ramp on every frame. Goal: at most 100 µs per frame.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/audio/ProgrammeAudio.h"

namespace orvelo::engine::bench {
namespace {

constexpr int64_t kSamplesPerFrame = 1920;  // 25 fps

// Endless int32 samples in 1024-frame buffers.
class EndlessSource final : public AudioSampleSource {
public:
    explicit EndlessSource(int32_t channels) : samples_(size_t(1024 * channels)) {
        std::iota(samples_.begin(), samples_.end(), 1 << 20);
    }
    bool readBuffer(std::vector<uint8_t>& bytes) override {
        bytes.resize(samples_.size() * sizeof(int32_t));
        std::memcpy(bytes.data(), samples_.data(), bytes.size());
        return true;
    }

private:
    std::vector<int32_t> samples_;
};

AudioSlot endlessSlot(int32_t channels) {
    AudioSlot slot;
    slot.source = std::make_unique<EndlessSource>(channels);
    slot.channels = channels;
    slot.bytesPerFrame = 4 * channels;
    return slot;
}

void BM_FillFrameAudio_16ChannelsRampAndRouting(benchmark::State& state) {
    ProgrammeAudio audio;
    std::vector<AudioSlot> slots;
    slots.push_back(endlessSlot(8));
    slots.push_back(endlessSlot(8));
    audio.sources().attach(std::move(slots));
    std::array<int32_t, kProgrammeChannels> reversed{};
    for (int32_t channel = 0; channel < kProgrammeChannels; ++channel) reversed[size_t(channel)] = 15 - channel;
    audio.setRouting(reversed.data(), true);
    const MonitorTap monitor{.enabled = true, .lanes = 2};
    float gain = 1.0F;
    for (auto _ : state) {
        // A new gain every frame: the ramp runs on every block.
        gain = gain > 0.5F ? 0.4F : 0.9F;
        benchmark::DoNotOptimize(audio.fillFrameAudio(kSamplesPerFrame, gain, 1.0F, monitor, nullptr, nullptr));
    }
}

}  // namespace

BENCHMARK(BM_FillFrameAudio_16ChannelsRampAndRouting)->Unit(benchmark::kMicrosecond);

}  // namespace orvelo::engine::bench
