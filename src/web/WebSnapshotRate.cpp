/*
 * Turns frame rates, costs and raster sizes into the snapshot loop's pace and picture width,
 * keeping no state, so callers hold the average and the half-rate flag.
 */
#include "web/WebSnapshotRate.h"

#include <algorithm>
#include <cmath>

namespace orvelo::WebSnapshotRate {

namespace {

constexpr double kHighestRate = 30.0;
constexpr double kLowestRate = 1.0;
constexpr double kHalfRateAbove = 0.75;
constexpr double kFullRateBelow = 0.35;
constexpr double kNewSampleWeight = 0.1;
constexpr double kStatsWindowSeconds = 5.0;

}  // namespace

double loopRate(double outputFrameRate) {
    // Without this a NaN would pass through both comparisons below unchanged.
    if (std::isnan(outputFrameRate)) return kLowestRate;
    return std::min(std::max(outputFrameRate, kLowestRate), kHighestRate);
}

bool halfRateAfter(bool halfRate, double costMs, double rate) {
    // At 30 per second the interval is 33.3 ms: half rate starts above 25 ms and ends below about
    // 11.7 ms.
    const double intervalMs = 1000.0 / rate;
    if (halfRate) return !(costMs < kFullRateBelow * intervalMs);
    return costMs > kHalfRateAbove * intervalMs;
}

double snapshotInterval(double rate, bool halfRate) {
    return 1.0 / std::max(halfRate ? rate * 0.5 : rate, kLowestRate);
}

double smoothedMs(double averageMs, double sampleMs) {
    if (averageMs == 0) return sampleMs;
    return (1.0 - kNewSampleWeight) * averageMs + kNewSampleWeight * sampleMs;
}

double windowFps(int framesInWindow) { return framesInWindow / kStatsWindowSeconds; }

int snapshotPixelWidth(int width, int height) {
    // 1920 x 1080 gives 1920; 1000 x 1080 gives 1000.
    return std::min(static_cast<int>(std::lround(height * 16.0 / 9.0)), width);
}

double snapshotPointWidth(int width, int height, double backingScale) {
    return snapshotPixelWidth(width, height) / std::max(backingScale, 1.0);
}

}  // namespace orvelo::WebSnapshotRate
