#pragma once

// The Primary's side of a datagram from its Backup: a probe with a good tag and a sequence
// number newer than the last one answered gets its echo, and its sender becomes the one the
// beacons go to; everything else is dropped silently and changes nothing. Which address may
// speak is the caller's check.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "sync/clock/ClockFreshness.h"

#include <cstdint>
#include <optional>

namespace orvelo {

// Where a datagram came from: the sender's address as text, and its port.
struct ClockSender {
    QString host;
    quint16 port = 0;
    bool operator==(const ClockSender&) const = default;
};

class ClockProbeAnswerer {
public:
    // How long the prober must stay silent before another port may take over with a probe
    // whose time is not later than the last one answered: a Backup whose clock started again
    // (a restarted machine) probes again only after this. The Backup probes every 4 s.
    static constexpr std::int64_t kProberSilenceNs = 10'000'000'000;

    // The echo to send back to the datagram's sender, or none. t2 and t3 are read through
    // now: t2 as the datagram is taken up, t3 right before the echo's tag.
    std::optional<QByteArray> answer(QByteArrayView secret, QByteArrayView datagram, const ClockSender& sender,
                                     std::int64_t (*now)());
    // The sender of the probes answered, to which beacons go; none before the first.
    const std::optional<ClockSender>& prober() const { return prober_; }
    // A new run answers the first good probe from anywhere.
    void reset();

private:
    bool takesProbe(const ClockSender& sender, quint32 seq, std::int64_t t1, std::int64_t t2);

    std::optional<ClockSender> prober_;
    SequenceGate probes_;           // the prober's sequence numbers
    std::int64_t lastT1_ = 0;       // the Backup's time in the last probe answered
    std::int64_t lastHeardNs_ = 0;  // when that probe arrived, in local time
};

}  // namespace orvelo
