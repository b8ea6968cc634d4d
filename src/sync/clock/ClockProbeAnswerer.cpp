#include "sync/clock/ClockProbeAnswerer.h"

#include "core/SaturatingMath.h"
#include "sync/clock/ClockPackets.h"

namespace orvelo {

std::optional<QByteArray> ClockProbeAnswerer::answer(QByteArrayView secret, QByteArrayView datagram,
                                                     const ClockSender& sender, std::int64_t (*now)()) {
    // Read before the tag is checked: the Backup reads t4 before checking the echo's tag, so
    // both directions then carry one tag's making and none of its checking, and the offset
    // keeps no bias from the time a tag takes.
    const std::int64_t t2 = now();
    const std::optional<clockpacket::Packet> packet = clockpacket::read(secret, datagram);
    const auto* probe = packet ? std::get_if<clockpacket::Probe>(&*packet) : nullptr;
    if (!probe) return std::nullopt;
    if (!takesProbe(sender, probe->seq, probe->t1, t2)) return std::nullopt;
    return clockpacket::echoBytes(secret, *probe, t2, now);
}

bool ClockProbeAnswerer::takesProbe(const ClockSender& sender, quint32 seq, std::int64_t t1, std::int64_t t2) {
    if (prober_ && *prober_ == sender) {
        if (!probes_.accept(seq)) return false;
    } else {
        // Another port: the Backup's channel or program started again, counting from the
        // start, or someone sends again a probe it overheard. Only a later run takes over: its
        // time comes after every probe answered (the Backup's clock counts on across a restart
        // of the program), or the prober has been silent long enough for a restarted machine.
        const bool laterRun = !prober_ || t1 > lastT1_ || saturating::sub(t2, lastHeardNs_) >= kProberSilenceNs;
        if (!laterRun) return false;
        prober_ = sender;
        probes_.reset();
        probes_.accept(seq);
    }
    lastT1_ = t1;
    lastHeardNs_ = t2;
    return true;
}

void ClockProbeAnswerer::reset() {
    prober_.reset();
    probes_.reset();
    lastT1_ = 0;
    lastHeardNs_ = 0;
}

}  // namespace orvelo
