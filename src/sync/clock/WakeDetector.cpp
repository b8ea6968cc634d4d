/*
 * Compares how far two clocks moved since the last reading and reports a difference of more than a
 * second either way.
 */
#include "sync/clock/WakeDetector.h"

#include "core/SaturatingMath.h"

namespace orvelo {

bool WakeDetector::woke(std::int64_t bootNs, std::int64_t monotonicNs) {
    const std::optional<Reading> previous = last_;
    last_ = Reading{bootNs, monotonicNs};
    if (!previous) return false;
    const std::int64_t bootStep = saturating::sub(bootNs, previous->bootNs);
    const std::int64_t monotonicStep = saturating::sub(monotonicNs, previous->monotonicNs);
    // Steps of 30 s and 4 s leave 26 s, a suspend.
    const std::int64_t gap = saturating::sub(bootStep, monotonicStep);
    return gap > kLargestGapNs || gap < -kLargestGapNs;
}

}  // namespace orvelo
