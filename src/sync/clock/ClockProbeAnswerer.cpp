#include "sync/clock/ClockProbeAnswerer.h"

#include "sync/clock/ClockPackets.h"

namespace orvelo {

std::optional<QByteArray> ClockProbeAnswerer::answer(QByteArrayView secret, QByteArrayView datagram,
                                                     std::int64_t (*now)()) {
    // Read before the tag is checked: the Backup reads t4 before checking the echo's tag, so
    // both directions then carry one tag's making and none of its checking, and the offset
    // keeps no bias from the time a tag takes.
    const std::int64_t t2 = now();
    const std::optional<clockpacket::Packet> packet = clockpacket::read(secret, datagram);
    const auto* probe = packet ? std::get_if<clockpacket::Probe>(&*packet) : nullptr;
    if (!probe) return std::nullopt;
    if (!probes_.accept(probe->seq)) return std::nullopt;
    return clockpacket::echoBytes(secret, *probe, t2, now);
}

}  // namespace orvelo
