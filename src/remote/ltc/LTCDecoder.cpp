#include "remote/ltc/LTCDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace orvelo {

LTCDecoder::LTCDecoder(double sampleRate)
    : sampleRate_(sampleRate), bitPeriod_(sampleRate / kStartBitsPerSecond),
      shortestBitPeriod_(sampleRate / kFastestBitsPerSecond), longestBitPeriod_(sampleRate / kSlowestBitsPerSecond),
      gate_(sampleRate) {}

LTCFrameList LTCDecoder::process(const float* samples, std::size_t count, std::size_t stride) {
    LTCFrameList frames;
    for (std::size_t k = 0; k < count; ++k) {
        const float x = samples[k * stride];
        ++samplesRead_;
        const double sinceCrossing = ++samplesSinceTransition_;
        if (!std::isfinite(x)) {
            // A broken sample says nothing: it neither crosses zero nor lifts the envelope, and
            // the cell it lies in is measured on; a run of them too long for a cell breaks the
            // signal at the next crossing.
            envelope_ *= kEnvelopeDecay;
            continue;
        }
        const float before = lastFinite_;
        lastFinite_ = x;
        envelope_ = std::max(envelope_ * kEnvelopeDecay, std::fabs(x));
        const bool positive = x > 0;
        if (positive == lastPositive_) continue;

        // Where the signal crossed zero between the two samples, so that a cell of a few
        // samples (a low sample rate) is measured to a fraction of one.
        const double lag = x != before ? std::clamp(double(x) / double(x - before), 0.0, 1.0) : 0.0;
        const double d = sinceCrossing - lag + crossingLag_;
        lastPositive_ = positive;
        samplesSinceTransition_ = 0;
        const double lastLag = std::exchange(crossingLag_, lag);
        if (envelope_ <= kSilentEnvelope) {
            breakSignal();
            continue;
        }

        const double period = bitPeriod_;
        if (d < kGlitchLimit * period) {
            // A spike: keep measuring the interval as if it had not crossed.
            samplesSinceTransition_ = sinceCrossing;
            crossingLag_ = lastLag;
        } else if (d > kFullCellLimit * period) {
            breakSignal();
        } else if (d > kHalfCellLimit * period) {
            // A whole cell after a lone half: a half cell was lost or made up.
            if (halfPending_) {
                breakSignal();
                continue;
            }
            adaptBitPeriod(d);
            push(0, frames);
        } else if (halfPending_) {
            halfPending_ = false;
            adaptBitPeriod(firstHalfLength_ + d);
            push(1, frames);
        } else {
            halfPending_ = true;
            firstHalfLength_ = d;
        }
    }
    return frames;
}

void LTCDecoder::adaptBitPeriod(double measured) {
    bitPeriod_ = std::clamp(bitPeriod_ + (measured - bitPeriod_) * kAdaptation, shortestBitPeriod_, longestBitPeriod_);
}

void LTCDecoder::breakSignal() {
    halfPending_ = false;
    bitsSinceBreak_ = 0;
    bitsSinceSync_ = -1;
    lastSixteen_ = 0;
}

void LTCDecoder::push(std::uint8_t bit, LTCFrameList& frames) {
    std::memmove(bits_.data(), bits_.data() + 1, kWindowBits - 1);
    bits_[kWindowBits - 1] = bit;
    lastSixteen_ = std::uint16_t((lastSixteen_ << 1) | bit);
    bitsSinceBreak_ = std::min(bitsSinceBreak_ + 1, kWindowBits);
    if (bitsSinceSync_ >= 0) bitsSinceSync_ = (bitsSinceSync_ + 1) % kStepCheckBits;
    if (lastSixteen_ != kSyncWord) return;

    // A sync word lost to a fault leaves the next one a whole number of frames on; any other
    // count means bits were lost or made up unseen, inside this window when it is short.
    using Step = LTCFrameGate::Step;
    const Step step = bitsSinceSync_ < 0 || bitsSinceSync_ % kWindowBits == 0 ? Step::inStep
                      : bitsSinceSync_ < kWindowBits                          ? Step::overlapping
                                                                              : Step::shiftedBefore;
    bitsSinceSync_ = 0;
    // Part of the window came before the last break.
    if (bitsSinceBreak_ < kWindowBits) return;

    const double measuredRate = sampleRate_ / (bitPeriod_ * kWindowBits);
    const int fps = measuredRate < 24.5 ? 24 : measuredRate < 27 ? 25 : 30;
    LTCFrame frame;
    frame.hours = 10 * field(56, 57) + field(48, 51);
    frame.minutes = 10 * field(40, 42) + field(32, 35);
    frame.seconds = 10 * field(24, 26) + field(16, 19);
    frame.frames = 10 * field(8, 9) + field(0, 3);
    frame.dropFrame = bits_[10] != 0;
    frame.fps = fps;
    if (frame.hours > 23 || frame.minutes > 59 || frame.seconds > 59 || frame.frames >= fps) return;
    if (gate_.admit(frame, step, samplesRead_)) frames.push(frame);
}

int LTCDecoder::field(int first, int last) const {
    int value = 0;
    for (int index = last; index >= first; --index) value = (value << 1) | bits_[index];
    return value;
}

}  // namespace orvelo
