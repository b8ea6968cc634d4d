#pragma once

// The programme audio of the clip on air, one block per video frame: 16 channels of
// 48 kHz int32 for the output device and a block of monitor lanes for the local monitor.
// On the way: the routing map (output channel o plays merged source channel map[o]),
// per-channel mute, the clip gain times the fade level ramped across each block, the
// incoming clip's sound during a transition window, and a decaying peak meter per output
// channel.
//
// The blocks are built on the decoder thread; the setters are single atomic stores from
// the main thread, read once per frame; the meters are atomics polled by the main thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/MergedAudio.h"

namespace orvelo::engine {

inline constexpr int32_t kProgrammeChannels = 16;

// Which merged source channels the monitor lanes play.
struct MonitorTap {
    bool enabled = false;
    int32_t lanes = 2;
    std::array<int32_t, kProgrammeChannels> map{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// One frame's step of a transition window's sound, in 48 kHz sample frames.
struct WindowAudioStep {
    // The incoming clip's merged sound; pulled and dropped in step even when not mixed.
    MergedAudio* incoming = nullptr;
    bool intoBlack = false;
    // The incoming clip has as many channels as the current one: its sound is mixed in.
    bool mix = false;
    int64_t windowSamples = 1;
    // Sample frames of the window already done; advanced by the step.
    int64_t* samplesDone = nullptr;
};

class ProgrammeAudio {
public:
    ProgrammeAudio();

    // Entries outside -1..15 become -1 (silence). Says in the log when the device's audio
    // is switched on or off, once per change across the process.
    void setRouting(const int32_t* map, bool deviceEnabled);
    // Channels 0..15; muting drops the channel's meter to 0 at once.
    void setChannelMuted(int32_t channel, bool muted);
    bool channelMuted(int32_t channel) const;
    bool deviceAudioEnabled() const { return deviceEnabled_; }
    // The 16 meters, 0..1.
    void levels(float* out) const;
    // Every meter falls to 0 at once.
    void zeroMeters();
    // The sound starts again elsewhere (a seek, a new reader): the meters start from the
    // samples read from here on, and the next block takes its gain at once. A ramp from the
    // gain before would play the new position's first frame at the old level (a muted
    // clip's start heard for a frame).
    void restartSound();

    MergedAudio& sources() { return sources_; }
    // Drops every source and sample, zeroes the meters, and the next sound starts at its own
    // gain.
    void releaseAudioOutput();

    // Builds the blocks of a frame of `n` sample frames; 0 when no audio is attached (the
    // blocks are then left as they were). Returns the programme block's size in bytes.
    size_t fillFrameAudio(int64_t n, float clipGain, float fadeLevel, const MonitorTap& monitor,
                          WindowAudioStep* window, const std::atomic<bool>* stop);
    const std::vector<int32_t>& programmeBlock() const { return programme_; }
    const std::vector<int32_t>& monitorBlock() const { return monitorBlock_; }

private:
    bool identityRouting() const;
    void stepWindow(WindowAudioStep& window, size_t used, const std::atomic<bool>* stop);
    // The gain of sample frame `i` of `n`, ramped from the gain reached by the last block.
    float gainAt(size_t i, size_t n) const;
    void route(size_t used, int32_t total, bool identity);
    void fillMonitor(const MonitorTap& monitor, size_t n, size_t used, int32_t total);
    void gainMuteAndMeter(size_t n, int32_t channels);

    MergedAudio sources_;
    std::array<std::atomic<int32_t>, kProgrammeChannels> routing_;
    std::array<std::atomic<bool>, kProgrammeChannels> muted_{};
    std::array<std::atomic<float>, kProgrammeChannels> levels_{};
    std::atomic<bool> deviceEnabled_{true};
    // Set wherever the sound restarts; the decoder thread's next block then skips the ramp.
    std::atomic<bool> gainStartsAfresh_{true};

    // Decoder thread only.
    float appliedGain_ = 1.0F;
    float targetGain_ = 1.0F;
    bool gainIsUnity_ = true;
    std::vector<int32_t> programme_;
    std::vector<int32_t> monitorBlock_;
};

}  // namespace orvelo::engine
