/*
 * Counts frames in and out of a queue it never sees, deciding once per refresh what to discard and
 * whether to show. Each tick notes arrivals, settles on a rate in frames per refresh, then follows
 * the running or the stopped path. Running, a phase gathers the frames owed and takes one from the
 * queue per whole unit; stopped, it waits for enough frames to start. The queue's owner must apply
 * each decision in full, or the two counts part.
 */
#include "player/PreviewPacerCore.h"

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

constexpr size_t kArrivalHistory = 64;
// A restart this soon after running dry counts as a stall.
constexpr int64_t kStallWindowRefreshes = 30;
// Stopped with nothing queued this long: the old cadence no longer applies.
constexpr double kStoppedCadenceTimeout = 0.2;
// Checked in this order, so a measured 24.0 or 30.0 takes the 1000/1001 rate.
constexpr double kStandardRates[] = {23.976, 24, 25, 29.97, 30, 47.952, 48, 50, 59.94, 60, 100, 119.88, 120};

}  // namespace

PreviewPacerDecision PreviewPacerCore::tick(int64_t arrivedCount, int64_t elapsed, double hintFps,
                                            double displayPeriod) {
    const int64_t refreshes = std::max<int64_t>(elapsed, 1);
    tickIndex_ += refreshes;
    stats_.refreshes += refreshes;
    stats_.missedRefreshes += refreshes - 1;
    // Frames arriving after missed refreshes carry no usable timing.
    if (elapsed >= 2) arrivalTicks_.clear();

    int64_t sinceArrival = 0;
    if (arrivedCount > 0) {
        noteArrivals(arrivedCount, elapsed, displayPeriod);
    } else {
        ticksSinceArrival_ += refreshes;
        sinceArrival = ticksSinceArrival_;
    }

    // Still stopped with nothing queued, so the rate is not worked out and its statistic keeps the
    // last value.
    if (queued_ == 0 && !running_) return {};

    const double rate = paceRate(hintFps, displayPeriod);
    stats_.rate = rate;
    stats_.queueMax = std::max(stats_.queueMax, queued_);
    const double unit = std::min(rate, 1.0);
    // At rate 0.5 (30 fps on 60 Hz) the unit is 0.5, with holds below a lead of 0.3 and skips
    // above 2.0.
    const Bands bands{unit, 0.6 * unit, 1.6 * unit + 1.2};
    return running_ ? tickRunning(refreshes, rate, sinceArrival, bands) : tickStopped(rate, sinceArrival, bands);
}

void PreviewPacerCore::noteArrivals(int64_t arrivedCount, int64_t elapsed, double displayPeriod) {
    // Must come before the count of empty refreshes is zeroed below.
    if (!running_ && queued_ == 0 && displayPeriod * double(ticksSinceArrival_) > kStoppedCadenceTimeout) {
        arrivalTicks_.clear();
    }
    ticksSinceArrival_ = 0;
    queued_ += arrivedCount;
    // Frames drained together share one tick, so gaps of zero are normal and a rate above one
    // frame per refresh can be measured.
    if (elapsed <= 1) arrivalTicks_.insert(arrivalTicks_.end(), size_t(arrivedCount), tickIndex_);
    if (arrivalTicks_.size() > kArrivalHistory) {
        arrivalTicks_.erase(arrivalTicks_.begin(), arrivalTicks_.end() - kArrivalHistory);
    }
    dropOldCadence();
    stats_.arrived += arrivedCount;
}

PreviewPacerDecision PreviewPacerCore::tickRunning(int64_t refreshes, double rate, int64_t sinceArrival,
                                                   const Bands& bands) {
    // At rate 0.5 from phase 0.2 the next refreshes give 0.7, then 1.2: a frame is shown and 0.2
    // carries over.
    phase_ += rate * double(refreshes);
    const double lead = double(queued_) - phase_;
    leadAvg_ += 0.1 * (lead - leadAvg_);
    stats_.leadMin = std::min(stats_.leadMin, lead);
    stats_.leadMax = std::max(stats_.leadMax, lead);

    // Corrections only while frames keep coming; a source that stopped is not chased.
    if (double(sinceArrival) * rate < 1.5) {
        // The average moves by the same unit as the phase. Left to catch up at a tenth per
        // refresh, it would stay outside the band and set off the same correction again.
        if (leadAvg_ < bands.holdBelow) {
            phase_ -= bands.unit;
            leadAvg_ += bands.unit;
            stats_.held += 1;
        } else if (leadAvg_ > bands.skipAbove) {
            phase_ += bands.unit;
            leadAvg_ -= bands.unit;
            stats_.skipped += 1;
        }
    }

    int64_t taken = 0;
    // Several frames can be due after missed refreshes. Phase 3.2 with five queued takes three:
    // two are discarded, the third is shown and 0.2 remains.
    while (phase_ >= 1.0 && queued_ > 0) {
        ++taken;
        --queued_;
        phase_ -= 1.0;
    }
    if (taken > 0) {
        stats_.shown += 1;
        stats_.dropped += taken - 1;
    } else {
        stats_.idle += 1;
    }
    // The loop leaves a whole frame owed only when the queue is empty. A frame may still have been
    // taken and shown on this refresh.
    if (phase_ >= 1.0) {  // ran dry
        running_ = false;
        phase_ = 0;
        stoppedAtTick_ = tickIndex_;
    }
    if (taken == 0) return {};
    return {taken - 1, true};
}

PreviewPacerDecision PreviewPacerCore::tickStopped(double rate, int64_t sinceArrival, const Bands& bands) {
    // Nothing new for two and a half frame intervals: show the newest as it is.
    if (double(sinceArrival) * rate >= 2.5) {
        // Not negative: a stopped pacer with an empty queue has already returned from tick. Pacing
        // stays stopped, and clearing the stop tick keeps a later restart from counting as a
        // stall.
        const int64_t discarded = queued_ - 1;
        stats_.dropped += discarded;
        stats_.shown += 1;
        queued_ = 0;
        stoppedAtTick_ = -1;
        return {discarded, true};
    }
    // A lone frame waits for a second, so that pacing starts with one in reserve.
    if (queued_ < 2) return {};

    // At rate 1 the skip band is 2.8 and the depth 3, so six queued frames lose their oldest
    // three.
    const int64_t depth = std::max<int64_t>(int64_t(bands.skipAbove) + 1, 2);
    int64_t discarded = 0;
    if (queued_ > depth) {
        discarded = queued_ - depth;
        stats_.dropped += discarded;
        queued_ = depth;
    }
    if (stoppedAtTick_ >= 0 && tickIndex_ - stoppedAtTick_ <= kStallWindowRefreshes) stats_.stalls += 1;
    stoppedAtTick_ = -1;

    --queued_;
    running_ = true;
    // With one frame left after the start, the lead begins 0.25 above the hold band: at rate 1 the
    // phase is 0.15 and the lead 0.85, against 0.6.
    phase_ = std::max(0.0, std::min(1.0 - (bands.holdBelow + 0.25), 0.9));
    leadAvg_ = double(queued_) - phase_;
    stats_.shown += 1;
    return {discarded, true};
}

double PreviewPacerCore::paceRate(double hintFps, double displayPeriod) {
    const double hinted = hintFps > 1 ? hintFps * displayPeriod : 0.0;
    // Contradicting a hint takes 12 gaps; without one, three are enough.
    const double measured = measuredRate(hinted > 0 ? 12 : 3);
    if (measured == 0) {
        // Too few gaps to measure, but this same hint was already found wrong, so the rate that
        // replaced it stands.
        if (overruled_ && overruled_->hintFps == hintFps) return overruled_->rate;
        return hinted > 0 ? hinted : 1.0;
    }
    if (hinted > 0 && std::abs(measured / hinted - 1) < 0.12) {
        overruled_.reset();
        return hinted;
    }
    double result = measured;
    const double fps = measured / displayPeriod;
    for (double standard : kStandardRates) {
        if (std::abs(fps / standard - 1) < 0.03) {
            result = standard * displayPeriod;
            break;
        }
    }
    overruled_ = Overruled{hintFps, result};
    return result;
}

double PreviewPacerCore::measuredRate(int64_t minGaps) const {
    if (int64_t(arrivalTicks_.size()) < minGaps + 1) return 0;
    gapScratch_.clear();
    for (size_t i = 1; i < arrivalTicks_.size(); ++i) gapScratch_.push_back(arrivalTicks_[i] - arrivalTicks_[i - 1]);
    std::sort(gapScratch_.begin(), gapScratch_.end());
    const int64_t median = gapScratch_[gapScratch_.size() / 2];
    // Longer gaps count as pauses, not cadence. Gaps 2, 2, 2, 3, 20 have median 2 and cap 6, so
    // the rate is 4 frames over 9 refreshes.
    const int64_t cap = std::max<int64_t>(3 * median, 3);
    int64_t count = 0;
    int64_t sum = 0;
    for (int64_t gap : gapScratch_) {
        if (gap > cap) continue;
        ++count;
        sum += gap;
    }
    if (count < minGaps || sum < minGaps) return 0;
    return double(count) / double(sum);
}

void PreviewPacerCore::dropOldCadence() {
    const size_t n = arrivalTicks_.size();
    if (n < 34) return;
    // Seventeen ticks span 16 gaps. Going from 30 to 60 fps on 60 Hz, the older rate is 0.5 and
    // the recent 1.0, so only those 17 ticks are kept.
    const int64_t recent = arrivalTicks_[n - 1] - arrivalTicks_[n - 17];
    const int64_t older = arrivalTicks_[n - 17] - arrivalTicks_[0];
    if (recent < 1 || older < 1) return;
    const double recentRate = 16.0 / double(recent);
    const double olderRate = double(n - 17) / double(older);
    // The source changed rate: the older history would drag the measurement.
    if (std::abs(recentRate / olderRate - 1) > 0.25) {
        arrivalTicks_.erase(arrivalTicks_.begin(), arrivalTicks_.end() - 17);
    }
}

void PreviewPacerCore::resetAfterGap() {
    queued_ = 0;
    arrivalTicks_.clear();
    running_ = false;
    phase_ = 0;
    stoppedAtTick_ = -1;
    overruled_.reset();
}

// Unlike resetAfterGap, this keeps the arrival history and any overruled hint, so pacing can
// resume at the known rate.
void PreviewPacerCore::stopForOneShot() {
    queued_ = 0;
    running_ = false;
    phase_ = 0;
    stoppedAtTick_ = -1;
}

void PreviewPacerCore::resetCadence() {
    arrivalTicks_.clear();
    overruled_.reset();
}

}  // namespace orvelo
