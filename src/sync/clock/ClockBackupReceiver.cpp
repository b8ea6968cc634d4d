/*
 * Sorts the datagrams that clockpacket::read accepts. An echo is matched with its probe in flight
 * and offered as a clock sample, while a beacon must pass a time check and a sequence gate to be
 * returned. Each burst begins with beginBurst, and a probe must be recorded by probeSent before
 * its echo can count.
 */
#include "sync/clock/ClockBackupReceiver.h"

namespace orvelo {

void ClockBackupReceiver::beginBurst() {
    inflight_.clear();
    burstBest_.clear();
}

void ClockBackupReceiver::probeSent(quint32 seq, std::int64_t t1) { inflight_[seq] = t1; }

std::optional<clockpacket::Beacon> ClockBackupReceiver::receive(QByteArrayView secret, QByteArrayView datagram,
                                                                std::int64_t t4,
                                                                std::optional<std::int64_t> wholeOffset) {
    const std::optional<clockpacket::Packet> packet = clockpacket::read(secret, datagram);
    if (!packet) return std::nullopt;
    if (const auto* echo = std::get_if<clockpacket::Echo>(&*packet)) {
        takeEcho(*echo, t4);
        return std::nullopt;
    }
    const auto* beacon = std::get_if<clockpacket::Beacon>(&*packet);
    // The gate is asked last because accept remembers the number: a beacon refused for its time
    // must not advance it and shut out later ones.
    if (!beacon || !beaconTimePlausible(beacon->sentNs, t4, wholeOffset) || !beacons_.accept(beacon->seq))
        return std::nullopt;
    return *beacon;
}

void ClockBackupReceiver::takeEcho(const clockpacket::Echo& echo, std::int64_t t4) {
    // The t1 we recorded, not the one the echo carries; a second echo of one probe finds none.
    const auto sent = inflight_.find(echo.seq);
    if (sent == inflight_.end()) return;
    const std::int64_t t1 = sent->second;
    // Erased before the sample is computed, so an echo that yields no sample still uses up its
    // probe.
    inflight_.erase(sent);
    if (const auto sample = clockSample(t1, echo.t2, echo.t3, t4)) burstBest_.offer(*sample);
}

void ClockBackupReceiver::reset() {
    inflight_.clear();
    burstBest_.clear();
    beacons_.reset();
}

}  // namespace orvelo
