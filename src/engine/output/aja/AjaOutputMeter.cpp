/*
 * Turns each AutoCirculate status into ring, rate and drop figures that other threads can read. A
 * played frame's status passes through the ring figures, the observed rate, the gaps and then the
 * drop report; a refused frame joins at the gaps after raising two counters. Gaps must be settled
 * before drops are reported, because settling compares the card's count with the previous one,
 * which the report overwrites. Idle frames and a configure restart the measurements instead.
 */
#include "engine/output/aja/AjaOutputMeter.h"

#include <algorithm>
#include <cmath>

namespace orvelo::engine {

using devices::aja::AjaAutoCirculateState;
using devices::aja::AjaAutoCirculateStatus;

namespace {
// Each figure is read by itself and none announces that another is ready, so no ordering is
// needed.
constexpr auto kRelaxed = std::memory_order_relaxed;
// A rate is measured over at least this long, and a longer gap than the restart one
// (a pause, a stall) starts the measurement afresh rather than averaging it in.
constexpr double kRateWindowSeconds = 1.0;
constexpr double kRateRestartSeconds = 3.0;
constexpr double kRateSmoothing = 0.3;
constexpr double kSpacingSmoothing = 0.1;
}  // namespace

// An interval of a second or more, or one that isn't positive, is left out, but the time still
// moves on, so the next interval is measured from this frame.
void AjaOutputMeter::recordFramePaced(double now) {
    if (lastPacedTime_ > 0) {
        const double interval = now - lastPacedTime_;
        if (interval > 0 && interval < 1.0) {
            if (meanInterval_ <= 0) {
                meanInterval_ = interval;
                jitter_ = 0;
            } else {
                // Jitter is taken against the old mean, before the mean moves. With a mean of
                // 0.020 and no jitter, an interval of 0.030 gives jitter 0.001, mean 0.021 and a
                // smoothness of about 0.905.
                jitter_ = (1 - kSpacingSmoothing) * jitter_ + kSpacingSmoothing * std::fabs(interval - meanInterval_);
                meanInterval_ += kSpacingSmoothing * (interval - meanInterval_);
            }
            smoothness_.store(std::clamp(1 - 2 * jitter_ / meanInterval_, 0.0, 1.0), kRelaxed);
        }
    }
    lastPacedTime_ = now;
    totalFramesWritten_.fetch_add(1, kRelaxed);
}

void AjaOutputMeter::noteFrameStatus(const AjaAutoCirculateStatus& status, double now) {
    noteRing(status);
    updateObservedRate(status.framesProcessed, now);
    settleGaps(status.framesDropped, status.framesProcessed, status.bufferLevel);
    reportDrops(status.framesDropped);
}

void AjaOutputMeter::noteFailedTransfer(const std::optional<AjaAutoCirculateStatus>& status) {
    framesRefused_.fetch_add(1, kRelaxed);
    // A new gap: it lies behind the frame the card takes next.
    gapsAhead_.fetch_add(1, kRelaxed);
    // The new gap lies beyond any mark already set, so the mark is taken again from the next
    // accepted frame.
    gapsBehindAt_ = 0;
    // Without an answer the last known count is used, which shows no new repeats.
    const uint64_t cardDropped = status ? status->framesDropped : lastCardDropped_.load(kRelaxed);
    settleGaps(cardDropped, std::nullopt, 0);
    reportDrops(cardDropped);
}

void AjaOutputMeter::noteFlushed() { gapsAhead_.store(0, kRelaxed); }

void AjaOutputMeter::settleGaps(uint64_t cardDropped, std::optional<uint64_t> processed, uint32_t level) {
    uint32_t gaps = gapsAhead_.load(kRelaxed);
    if (gaps == 0) return;
    const uint64_t last = lastCardDropped_.load(kRelaxed);
    const uint64_t repeated = cardDropped > last ? cardDropped - last : 0;
    // Each repeat in a gap's slot is the refused frame's drop, already counted.
    const auto inGaps = uint32_t(std::min<uint64_t>(repeated, gaps));
    // Keeps the total steady: with 5 card drops and 2 refused frames, one repeat makes it 6 and 1,
    // still 7.
    framesRefused_.fetch_sub(inGaps, kRelaxed);
    gaps -= inGaps;
    // With 100 processed and a level of 4 the mark is 104, and the gaps are cleared by a later
    // status that has reached it.
    if (processed && gaps > 0) {
        // The frame just taken is the last in the ring: once the card has shown it, every gap
        // before it has passed.
        if (gapsBehindAt_ == 0)
            gapsBehindAt_ = *processed + level;
        else if (*processed >= gapsBehindAt_)
            gaps = 0;
    }
    gapsAhead_.store(gaps, kRelaxed);
}

void AjaOutputMeter::noteIdleStatus(const AjaAutoCirculateStatus& status, double now) {
    noteRing(status);
    noteFlushed();
    restartObservedRate(status.framesProcessed, now);
    resetDropBaseline(status.framesDropped);
    meanInterval_ = 0;
    jitter_ = 0;
    // The first played frame after idling then only sets the time, and the idle stretch is not
    // measured as an interval.
    lastPacedTime_ = 0;
    smoothness_.store(1.0, kRelaxed);
}

void AjaOutputMeter::noteConfigured(const AjaAutoCirculateStatus& status) {
    noteRing(status);
    noteFlushed();
    bufferLevel_.store(0, kRelaxed);
    resetDropBaseline(status.framesDropped);
    // A time of 0 means no baseline, so the next status sets one without computing a rate.
    restartObservedRate(0, 0);
}

void AjaOutputMeter::resetDropBaseline(uint64_t cardDropped) {
    lastCardDropped_.store(cardDropped, kRelaxed);
    dropBaseline_.store(cardDropped + framesRefused_.load(kRelaxed), kRelaxed);
    framesDropped_.store(0, kRelaxed);
}

void AjaOutputMeter::suppressDropReportingForFrames(int n) {
    suppressFrames_.store(std::max(n, 0), kRelaxed);
    framesDropped_.store(0, kRelaxed);
}

void AjaOutputMeter::armFpsWarmupFrames(int n) {
    fpsWarmupFrames_.store(std::max(n, 0), kRelaxed);
    observedFps_.store(0, kRelaxed);
    rateRestartRequested_.store(true, kRelaxed);
}

void AjaOutputMeter::noteRing(const AjaAutoCirculateStatus& status) {
    bufferLevel_.store(int32_t(status.bufferLevel), kRelaxed);
    const bool reportsState = status.state != AjaAutoCirculateState::Disabled;
    // Both ends belong to the ring: frames 0 to 6 give 7.
    bufferCapacity_.store(reportsState ? status.endFrame - status.startFrame + 1 : 0, kRelaxed);
    deviceFrameIndex_.store(status.activeFrame, kRelaxed);
}

void AjaOutputMeter::updateObservedRate(uint64_t processed, double now) {
    const bool restartRequested = rateRestartRequested_.exchange(false, kRelaxed);
    const int32_t warmup = fpsWarmupFrames_.load(kRelaxed);
    if (warmup > 0) {
        // Every warm-up frame moves the baseline along, so the rate starts from the last of them.
        countDown(fpsWarmupFrames_, warmup);
        restartObservedRate(processed, now);
        return;
    }
    if (restartRequested) {
        restartObservedRate(processed, now);
        return;
    }
    const double since = processedTime_.load(kRelaxed);
    if (since > 0) {
        const double elapsed = now - since;
        if (elapsed > kRateRestartSeconds) {
            restartObservedRate(processed, now);
            return;
        }
        // The baseline stays put, so the window keeps growing until it is long enough.
        if (elapsed < kRateWindowSeconds) return;
        const uint64_t baseline = processedBaseline_.load(kRelaxed);
        // A processed count that went backwards gives no rate, only a new baseline.
        if (processed >= baseline) {
            const double rate = double(processed - baseline) / elapsed;
            const double observed = observedFps_.load(kRelaxed);
            // An observed 50 and a new rate of 60 give 53.
            observedFps_.store(observed <= 0 ? rate : observed + kRateSmoothing * (rate - observed), kRelaxed);
        }
    }
    processedBaseline_.store(processed, kRelaxed);
    processedTime_.store(now, kRelaxed);
}

void AjaOutputMeter::restartObservedRate(uint64_t processed, double now) {
    processedBaseline_.store(processed, kRelaxed);
    processedTime_.store(now, kRelaxed);
    observedFps_.store(0, kRelaxed);
}

void AjaOutputMeter::reportDrops(uint64_t cardDropped) {
    lastCardDropped_.store(cardDropped, kRelaxed);
    const uint64_t lost = cardDropped + framesRefused_.load(kRelaxed);
    const int32_t suppress = suppressFrames_.load(kRelaxed);
    if (suppress >= 1) {
        framesDropped_.store(0, kRelaxed);
        // The window's last frame moves the baseline up to the losses so far, so what was lost
        // inside the window is not reported afterwards.
        if (suppress == 1) dropBaseline_.store(lost, kRelaxed);
        countDown(suppressFrames_, suppress);
        return;
    }
    const uint64_t baseline = dropBaseline_.load(kRelaxed);
    framesDropped_.store(lost > baseline ? lost - baseline : 0, kRelaxed);
}

void AjaOutputMeter::countDown(std::atomic<int32_t>& window, int32_t seen) {
    // One attempt is enough: if it fails, a newly armed value is there and keeps its full length.
    window.compare_exchange_strong(seen, seen - 1, kRelaxed);
}

}  // namespace orvelo::engine
