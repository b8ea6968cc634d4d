#pragma once

// What the audio input thread does with each captured block: choose the channel, meter it
// (at most every 0.25 s) and decode it. One per capture, made before it starts; a block
// allocates nothing and takes no lock.

#include "remote/ltc/LTCChannelFollower.h"
#include "remote/ltc/LTCDecoder.h"

#include <chrono>
#include <optional>

namespace orvelo {

class LTCInputProcessor {
public:
    static constexpr std::chrono::milliseconds kLevelInterval{250};
    // The level of a silent channel, and the floor of every level.
    static constexpr double kSilenceDB = -120.0;

    LTCInputProcessor(double sampleRate, int channels);

    struct BlockResult {
        LTCFrameList frames;
        // Set when the level is due: the peak of the channel read, in dBFS.
        std::optional<double> levelDB;
    };

    // `now` is any monotonic time; the level is due when more than kLevelInterval has
    // passed since it was last given (the first block always gives it).
    BlockResult processInterleaved(const float* samples, int frames, int channels, int forcedChannel,
                                   std::chrono::nanoseconds now);

private:
    LTCDecoder decoder_;
    LTCChannelFollower follower_;
    std::optional<std::chrono::nanoseconds> lastLevel_;
};

// 20 × log10(peak), floored at -120; -120 for silence.
double peakToDB(float peak);

}  // namespace orvelo
