#include "engine/output/display/DisplayFeedMeter.h"

#include <algorithm>
#include <cmath>

#include "engine/output/display/PresentationGrid.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// A gap this long or longer is a pause in the feed.
constexpr double kPauseSeconds = 0.5;
// A gap longer than this many frames has frames missing.
constexpr double kGapFrames = 1.6;
// Weight of each new interval in the mean.
constexpr double kMeanWeight = 0.1;

}  // namespace

void DisplayFeedMeter::record(double now, double frameSeconds, double fps, double refreshHz, bool refreshReturned) {
    // This frame is one of the suppressed ones, the last of them included.
    const int32_t suppress = dropReportSuppress_.load();
    const bool suppressed = suppress > 0;
    if (suppressed) dropReportSuppress_.store(suppress - 1);
    framesWritten_.fetch_add(1);

    const int32_t warmup = warmupFrames_.load();
    if (warmup > 0) {
        warmupFrames_.store(warmup - 1);
        lastWriteTime_.store(now);
        meanInterval_.store(0);
        return;
    }
    const double last = lastWriteTime_.exchange(now);
    if (last <= 0) return;

    double gap = now - last;
    if (refreshReturned && refreshHz > 1) gap = std::max(gap - 1 / refreshHz, 0.0);
    double threshold = kGapFrames * frameSeconds;
    // A frame that waits a whole number of refreshes may come one refresh later than its
    // nominal time without anything missing.
    if (refreshHz > 1 && fps > 1) {
        threshold = std::max(threshold, (std::ceil(std::max(refreshHz / fps, 1.0) - 0.000001) + 0.5) / refreshHz);
    }
    if (!(gap > 0 && gap < kPauseSeconds)) {
        meanInterval_.store(0);
        return;
    }
    if (gap > threshold && !suppressed) {
        framesDropped_.fetch_add(uint64_t(std::max(std::lround(gap / frameSeconds) - 1, 0L)));
        if (externalDisplayDiagnostics()) {
            log::diagnostic(
                log::switchedOn, "EXT-DIAG",
                log::format("feed gap %.1fms (%.2f frames) — sink starved", gap * 1000, gap / frameSeconds));
        }
    }
    const double mean = meanInterval_.load();
    const double nextMean = mean <= 0 ? gap : mean + kMeanWeight * (gap - mean);
    meanInterval_.store(nextMean);
    if (nextMean > 0) {
        observedFPS_.store(1 / nextMean);
        observedSmoothness_.store(std::clamp(1 - 2 * std::fabs(gap - nextMean) / nextMean, 0.0, 1.0));
    }
}

void DisplayFeedMeter::resetDropBaseline() {
    framesDropped_.store(0);
    meanInterval_.store(0);
}

void DisplayFeedMeter::suppressDropReporting(int frames) { dropReportSuppress_.store(std::max(frames, 0)); }

void DisplayFeedMeter::armWarmup(int frames) {
    warmupFrames_.store(std::max(frames, 0));
    observedFPS_.store(0);
}

}  // namespace orvelo::engine
