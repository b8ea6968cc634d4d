#include "engine/audio/AudioCadence.h"

#include <cmath>

namespace orvelo::engine {

namespace {

// How close a rate must lie to a fraction to be taken as it.
constexpr double kSnapTolerance = 0.005;
// Rates that are neither whole nor 1000/1001 fractions are kept to a millionth.
constexpr int64_t kFineDenominator = 1'000'000;

// Hours of frames times 48000 times the denominator overflow 64 bits at fine rates.
__extension__ typedef __int128 WideCount;

}  // namespace

void AudioCadence::setRate(double fps) {
    framesCounted_ = 0;
    if (!std::isfinite(fps) || fps <= 0) {
        numerator_ = 0;
        denominator_ = 1;
        return;
    }
    const double whole = std::round(fps);
    const double nominal = std::round(fps * 1.001);
    if (std::abs(fps - whole) < kSnapTolerance) {
        numerator_ = int64_t(whole);
        denominator_ = 1;
    } else if (std::abs(fps - nominal * 1000.0 / 1001.0) < kSnapTolerance) {
        numerator_ = int64_t(nominal) * 1000;
        denominator_ = 1001;
    } else {
        numerator_ = std::llround(fps * double(kFineDenominator));
        denominator_ = kFineDenominator;
    }
}

int64_t AudioCadence::samplesBefore(int64_t frames) const {
    // Rounded to the nearest sample, halves up: the five-frame 29.97 pattern starts with 1602.
    const WideCount scaled = WideCount(frames) * kSampleRate * denominator_;
    return int64_t((2 * scaled + numerator_) / (2 * WideCount(numerator_)));
}

int64_t AudioCadence::next() {
    if (numerator_ <= 0) return 0;
    const int64_t count = samplesBefore(framesCounted_ + 1) - samplesBefore(framesCounted_);
    ++framesCounted_;
    return count;
}

}  // namespace orvelo::engine
