#pragma once

// The Backup's estimate of the Primary's clock: one sample per folded burst (the 30 newest
// kept), the smoothed offset, the skew by least squares over the samples, and health.

#include "sync/clock/ClockReadings.h"
#include "sync/clock/ClockSample.h"

#include <cstdint>
#include <deque>

namespace orvelo {

class ClockEstimate {
public:
    static constexpr int kKeptSamples = 30;
    static constexpr double kSmoothing = 0.15;
    // A burst slower than this leaves the clock unhealthy.
    static constexpr std::int64_t kHealthyRttNs = 10'000'000;

    struct Sample {
        std::int64_t t = 0;    // local time of the fold
        std::int64_t off = 0;  // the burst's offset
    };

    // Folds a burst's best echo at local time now, and gives the values to publish.
    ClockReadings fold(std::int64_t now, const ClockSample& burstBest);
    // After a wake: the samples are gone and the clock is unhealthy until two new ones exist;
    // the applied offset stays until the next fold replaces it.
    void forgetSamples();
    // Back to the state of a clock never started.
    void reset();

    double appliedOffset() const { return appliedOffset_; }
    // The applied offset truncated toward zero, as the conversions use it.
    std::int64_t wholeOffset() const;
    bool healthy() const { return healthy_; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }

    // Microseconds of offset per second of fold time over the samples (oldest first); 0 with
    // fewer than 4 samples, a zero denominator or a result that is not finite.
    static double skewPPM(const std::deque<Sample>& samples);

private:
    std::deque<Sample> samples_;
    double appliedOffset_ = 0;
    bool healthy_ = false;
};

}  // namespace orvelo
