/*
 * Computes vertical interrupts from an anchor time, a period and a base count, with no timer
 * running. A change of period, or locking, first folds the interrupts so far into the base count
 * and then moves the anchor, so the count carries on.
 */
#include "devices/aja/VerticalTiming.h"

#include <cmath>

namespace orvelo::devices::aja {

void VerticalTiming::setFormat(AjaVideoFormat format, int64_t nowNs) {
    const double fps = framesPerSecond(frameRateOf(format));
    const int64_t periodNs = fps > 0 ? int64_t(std::llround(1e9 / fps)) : 0;
    if (periodNs == periodNs_) return;
    // Must come before periodNs_ changes, as countAt() still needs the old grid.
    baseCount_ = countAt(nowNs);
    periodNs_ = periodNs;
    rebase(nowNs);
}

void VerticalTiming::setLocked(bool locked, int64_t nowNs) {
    if (locked == locked_) return;
    locked_ = locked;
    if (!locked || !hasFormat()) return;
    baseCount_ = countAt(nowNs);
    rebase(nowNs);
}

// With a 40 ms period, a locked rebase at 1010 ms puts the anchor at 1000 ms.
void VerticalTiming::rebase(int64_t nowNs) { anchorNs_ = locked_ && periodNs_ > 0 ? nowNs - nowNs % periodNs_ : nowNs; }

uint64_t VerticalTiming::countAt(int64_t nowNs) const {
    if (periodNs_ <= 0 || nowNs <= anchorNs_) return baseCount_;
    return baseCount_ + uint64_t((nowNs - anchorNs_) / periodNs_);
}

int64_t VerticalTiming::nextInterruptNs(int64_t nowNs) const {
    if (periodNs_ <= 0) return nowNs;
    if (nowNs < anchorNs_) return anchorNs_;
    return anchorNs_ + ((nowNs - anchorNs_) / periodNs_ + 1) * periodNs_;
}

}  // namespace orvelo::devices::aja
