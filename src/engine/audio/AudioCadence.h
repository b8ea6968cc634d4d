#pragma once

// How many 48 kHz audio sample frames go with each video frame. Rates a hair below a
// whole number (23.976, 29.97, 59.94, ...) are counted as their exact 1000/1001
// fractions, so that the count never drifts against a device clocked at that fraction:
// 29.97 gives 1602, 1601, 1602, 1601, 1602 and repeats (8008 in five frames).

#include <cstdint>

namespace orvelo::engine {

class AudioCadence {
public:
    static constexpr int64_t kSampleRate = 48000;

    // A rate of 0 or less (or not finite) gives no cadence: next() returns 0.
    void setRate(double fps);
    // The next frame is the first of the sequence again.
    void reset() { framesCounted_ = 0; }
    // Sample frames of the next video frame.
    int64_t next();

    // The exact fraction the rate is counted at.

private:
    int64_t samplesBefore(int64_t frames) const;

    int64_t numerator_ = 0;
    int64_t denominator_ = 1;
    int64_t framesCounted_ = 0;
};

}  // namespace orvelo::engine
