/*
 * Decides whether a datagram is new enough to act on, by its sequence number and by its send time.
 */
#include "sync/clock/ClockFreshness.h"

#include "core/SaturatingMath.h"

namespace orvelo {

bool isNewerSequence(quint32 candidate, quint32 last) {
    // Unsigned subtraction wraps: from 0xFFFFFFFF to 1 is 2 ahead and newer, from 6 to 5 is
    // 0xFFFFFFFF ahead and refused.
    const quint32 ahead = candidate - last;
    return ahead != 0 && ahead < 0x8000'0000u;
}

bool SequenceGate::accept(quint32 seq) {
    if (last_ && !isNewerSequence(seq, *last_)) return false;
    last_ = seq;
    return true;
}

bool beaconTimePlausible(std::int64_t primarySentNs, std::int64_t nowNs, std::optional<std::int64_t> wholeOffset) {
    if (!wholeOffset) return true;
    const std::int64_t localSent = saturating::sub(primarySentNs, *wholeOffset);
    const std::int64_t distance = saturating::sub(localSent, nowNs);
    return distance <= kLargestBeaconDistanceNs && distance >= -kLargestBeaconDistanceNs;
}

}  // namespace orvelo
