#include "sync/clock/ClockProbeAnswerer.h"

#include "sync/clock/ClockPackets.h"

namespace orvelo {

std::optional<QByteArray> ClockProbeAnswerer::answer(QByteArrayView secret, QByteArrayView datagram,
                                                     std::int64_t (*now)()) {
    const std::optional<clockpacket::Packet> packet = clockpacket::read(secret, datagram);
    const auto* probe = packet ? std::get_if<clockpacket::Probe>(&*packet) : nullptr;
    if (!probe) return std::nullopt;
    const std::int64_t t2 = now();
    if (!probes_.accept(probe->seq)) return std::nullopt;
    return clockpacket::echoBytes(secret, *probe, t2, now);
}

}  // namespace orvelo
