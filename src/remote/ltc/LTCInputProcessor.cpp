/*
 * Takes a captured block through the channel choice, the level meter and the decoder, in that
 * order. The peak found while choosing also serves the level, so metering needs no pass of its
 * own. Follower, decoder and level timer keep their state between blocks.
 */
#include "remote/ltc/LTCInputProcessor.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

double peakToDB(float peak) {
    // The negated test sends NaN to the floor as well; a peak of 0.1 gives -20.
    if (!(peak > 0)) return LTCInputProcessor::kSilenceDB;
    return std::max(20.0 * std::log10(double(peak)), LTCInputProcessor::kSilenceDB);
}

LTCInputProcessor::LTCInputProcessor(double sampleRate, int channels) : decoder_(sampleRate), follower_(channels) {}

LTCInputProcessor::BlockResult LTCInputProcessor::processInterleaved(const float* samples, int frames, int channels,
                                                                     int forcedChannel, std::chrono::nanoseconds now) {
    BlockResult result;
    if (frames < 1 || channels < 1) return result;
    const LTCChannelFollower::Choice choice = follower_.choose(samples, frames, channels, forcedChannel);
    if (!lastLevel_ || now - *lastLevel_ > kLevelInterval) {
        lastLevel_ = now;
        result.levelDB = peakToDB(choice.peak);
    }
    result.frames = decoder_.process(samples + choice.channel, std::size_t(frames), std::size_t(channels));
    return result;
}

}  // namespace orvelo
