#pragma once

// The Primary's side of a datagram from its Backup: a probe with a good tag and a sequence
// number newer than the last one answered gets its echo; everything else is dropped
// silently. Which sender may speak is the caller's check.

#include <QByteArray>
#include <QByteArrayView>

#include "sync/clock/ClockFreshness.h"

#include <cstdint>
#include <optional>

namespace orvelo {

class ClockProbeAnswerer {
public:
    // The echo to send back to the datagram's sender, or none. t2 and t3 are read through
    // now: t2 as the datagram is taken up, t3 right before the echo's tag.
    std::optional<QByteArray> answer(QByteArrayView secret, QByteArrayView datagram, std::int64_t (*now)());
    // A new run answers probes from any sequence number.
    void reset() { probes_.reset(); }

private:
    SequenceGate probes_;
};

}  // namespace orvelo
