/*
 * Measures channel peaks in a block and settles on one channel to read. A forced channel or a
 * single-channel block takes one strided pass and leaves the automatic state alone. Otherwise
 * loudestChannel refills peaks_, and choose weighs the loudest against chosen_, with switchScore_
 * counting the blocks that favour a change.
 */
#include "remote/ltc/LTCChannelFollower.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

float peakMagnitude(const float* samples, std::size_t count, std::size_t stride) {
    float peak = 0;
    // std::max keeps its first argument when the comparison fails, so a NaN sample leaves the peak
    // as it was.
    for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::fabs(samples[k * stride]));
    return peak;
}

LTCChannelFollower::LTCChannelFollower(int channels) : peaks_(std::size_t(std::max(channels, 1)), 0.0f) {}

LTCChannelFollower::Choice LTCChannelFollower::choose(const float* interleaved, int frames, int channels,
                                                      int forcedChannel) {
    const auto peakOf = [&](int channel) {
        return peakMagnitude(interleaved + channel, std::size_t(frames), std::size_t(channels));
    };
    if (forcedChannel >= 1) {
        // Of 2 channels, a forced 5 gives min(2, 5) - 1 = 1, the last one counted from 0.
        const int channel = std::min(channels, forcedChannel) - 1;
        return {channel, peakOf(channel)};
    }
    if (channels == 1) return {0, peakOf(0)};

    const int loudest = loudestChannel(interleaved, frames, channels);
    if (chosen_ >= std::min(channels, int(peaks_.size()))) chosen_ = 0;
    if (loudest == chosen_) {
        switchScore_ = 0;
    } else if (peaks_[loudest] > kSwitchFloor && peaks_[loudest] > peaks_[chosen_] * kSwitchRatio) {
        // With the chosen channel at 0.01 the loudest must top 0.04. The tenth such block in a row
        // switches, and is itself already read from the new channel.
        if (++switchScore_ >= kSwitchBlocks) {
            chosen_ = loudest;
            switchScore_ = 0;
        }
    } else {
        switchScore_ = 0;
    }
    return {chosen_, peaks_[chosen_]};
}

int LTCChannelFollower::loudestChannel(const float* interleaved, int frames, int channels) {
    // One pass over the block, row by row, rather than one strided pass per channel.
    const int measured = std::min(channels, int(peaks_.size()));
    std::fill(peaks_.begin(), peaks_.begin() + measured, 0.0f);
    for (int frame = 0; frame < frames; ++frame) {
        const float* row = interleaved + std::size_t(frame) * std::size_t(channels);
        for (int channel = 0; channel < measured; ++channel)
            peaks_[channel] = std::max(peaks_[channel], std::fabs(row[channel]));
    }
    int loudest = 0;
    // Strictly greater, so equal peaks, as in a silent block, go to the lowest channel.
    for (int channel = 1; channel < measured; ++channel)
        if (peaks_[channel] > peaks_[loudest]) loudest = channel;
    return loudest;
}

}  // namespace orvelo
