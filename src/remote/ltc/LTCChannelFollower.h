#pragma once

// Chooses which channel of an interleaved input block carries the LTC: a fixed channel
// when the operator forced one, else the loudest, followed only when another channel
// stays clearly louder for a run of blocks so that a burst of noise does not steal it.

#include <cstddef>
#include <vector>

namespace orvelo {

// The largest magnitude of `count` samples read `stride` apart; 0 for none.
float peakMagnitude(const float* samples, std::size_t count, std::size_t stride);

class LTCChannelFollower {
public:
    // Another channel takes over after this many blocks in a row more than kSwitchRatio
    // times louder than the current one and above kSwitchFloor.
    static constexpr int kSwitchBlocks = 10;
    static constexpr float kSwitchRatio = 4.0f;
    static constexpr float kSwitchFloor = 0.02f;

    // Sized for the device's channel count once, so that blocks allocate nothing.
    explicit LTCChannelFollower(int channels);

    struct Choice {
        int channel = 0;  // 0-based
        float peak = 0;   // of that channel over the block
    };

    // forcedChannel: 0 automatic, n ≥ 1 channel n (the last one when above the count).
    Choice choose(const float* interleaved, int frames, int channels, int forcedChannel);

private:
    int loudestChannel(const float* interleaved, int frames, int channels);

    std::vector<float> peaks_;
    int chosen_ = 0;
    int switchScore_ = 0;
};

}  // namespace orvelo
