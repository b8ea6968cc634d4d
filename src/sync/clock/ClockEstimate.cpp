/*
 * Turns each burst's best sample into the offset, skew and health that the conversions and
 * readings use. fold stores the sample, updates the applied offset, then judges health, so each
 * fold smooths or replaces by the verdict of the fold before.
 */
#include "sync/clock/ClockEstimate.h"

#include "core/SaturatingMath.h"

#include <cmath>

namespace orvelo {

ClockReadings ClockEstimate::fold(std::int64_t now, const ClockSample& burstBest) {
    samples_.push_back({now, burstBest.offsetNs});
    while (samples_.size() > kKeptSamples) samples_.pop_front();
    const auto burstOffset = static_cast<double>(burstBest.offsetNs);
    // From a healthy clock the offset moves 15 % of the way: 1000 with a burst at 2000 gives 1150.
    // Otherwise it jumps straight to 2000.
    if (healthy_ && appliedOffset_ != 0) {
        appliedOffset_ += (burstOffset - appliedOffset_) * kSmoothing;
    } else {
        appliedOffset_ = burstOffset;
    }
    // A first sample alone is never healthy, so the second fold also replaces the offset instead
    // of smoothing it.
    healthy_ = samples_.size() > 1 && burstBest.rttNs < kHealthyRttNs;
    return ClockReadings{wholeOffset(), burstBest.rttNs, skewPPM(samples_), healthy_, sampleCount()};
}

void ClockEstimate::forgetSamples() {
    samples_.clear();
    healthy_ = false;
}

void ClockEstimate::reset() {
    forgetSamples();
    appliedOffset_ = 0;
}

std::int64_t ClockEstimate::wholeOffset() const { return saturating::truncated(appliedOffset_); }

double ClockEstimate::skewPPM(const std::deque<Sample>& samples) {
    const auto n = static_cast<double>(samples.size());
    if (samples.size() < 4) return 0;
    const auto oldest = static_cast<double>(samples.front().t);
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const Sample& sample : samples) {
        // Seconds since the oldest sample against microseconds of offset, so the slope is directly
        // in parts per million.
        const double x = (static_cast<double>(sample.t) - oldest) / 1e9;
        const double y = static_cast<double>(sample.off) / 1000.0;
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumXY += x * y;
    }
    const double denominator = n * sumXX - sumX * sumX;
    if (denominator == 0) return 0;
    const double slope = (n * sumXY - sumX * sumY) / denominator;
    return std::isfinite(slope) ? slope : 0;
}

}  // namespace orvelo
