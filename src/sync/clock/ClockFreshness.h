#pragma once

// Checks that keep a recorded datagram from being heard twice: sequence numbers that must
// move forward (serial-number arithmetic, so that they may wrap), and a beacon's send time
// that must lie near now.

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace orvelo {

// candidate comes after last, counting modulo 2^32: true when it is at most 2^31 − 1 ahead.
bool isNewerSequence(quint32 candidate, quint32 last);

// The last sequence number accepted from one sender.
class SequenceGate {
public:
    // True, and remembered, when no number was accepted yet or seq is newer than the last.
    bool accept(quint32 seq);
    void reset() { last_.reset(); }

private:
    std::optional<quint32> last_;
};

// How far a beacon's send time, in local time, may lie from now.
constexpr std::int64_t kLargestBeaconDistanceNs = 3'000'000'000;

// A beacon sent at primarySentNs is plausible at local time nowNs: always while the clock is
// unhealthy (wholeOffset none), otherwise when its local send time lies within
// kLargestBeaconDistanceNs of now.
bool beaconTimePlausible(std::int64_t primarySentNs, std::int64_t nowNs, std::optional<std::int64_t> wholeOffset);

}  // namespace orvelo
