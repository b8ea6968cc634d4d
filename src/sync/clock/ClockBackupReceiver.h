#pragma once

// The Backup's side of datagrams from its Primary: echoes of the current burst's probes
// become candidates for the burst's sample, beacons newer than the last one and sent near
// now are handed on. Everything else is dropped silently; which sender may speak is the
// caller's check.

#include "sync/clock/ClockFreshness.h"
#include "sync/clock/ClockPackets.h"
#include "sync/clock/ClockSample.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace orvelo {

class ClockBackupReceiver {
public:
    // A burst starts: the probes of earlier bursts are no longer waited for, so the table of
    // probes in flight holds one burst at most.
    void beginBurst();
    void probeSent(quint32 seq, std::int64_t t1);

    // t4 is the local time the datagram arrived. wholeOffset is the clock's offset while it is
    // healthy, none otherwise; it bounds a beacon's send time (beaconTimePlausible).
    // Returns the beacon to hand on, if the datagram is one.
    std::optional<clockpacket::Beacon> receive(QByteArrayView secret, QByteArrayView datagram, std::int64_t t4,
                                               std::optional<std::int64_t> wholeOffset);

    const std::optional<ClockSample>& burstBest() const { return burstBest_.best(); }
    std::size_t probesInFlight() const { return inflight_.size(); }
    // A new run: nothing in flight, beacons from any sequence number.
    void reset();

private:
    void takeEcho(const clockpacket::Echo& echo, std::int64_t t4);

    std::unordered_map<quint32, std::int64_t> inflight_;  // sequence number → t1
    BurstBest burstBest_;
    SequenceGate beacons_;
};

}  // namespace orvelo
