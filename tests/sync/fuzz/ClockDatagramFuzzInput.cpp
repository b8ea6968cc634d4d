/*
 * Feeds one datagram to a fresh probe answerer and a fresh backup receiver and aborts when either
 * breaks a rule. What a side accepts is read again with clockpacket::read to confirm its kind,
 * then offered to the same object once more, which must refuse it. Time, secret and sender are
 * constants, so a failing input can be run again under the same conditions.
 */
#include "ClockDatagramFuzzInput.h"

#include "sync/clock/ClockBackupReceiver.h"
#include "sync/clock/ClockPackets.h"
#include "sync/clock/ClockProbeAnswerer.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvelo;

const QByteArray kSecret(32, '\x5a');
constexpr std::int64_t kNow = 1'000'000'000'000;
const ClockSender kSender{QStringLiteral("192.0.2.7"), 50123};

std::int64_t fuzzNow() { return kNow; }

void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "clock datagram fuzz property broken: %s\n", property);
        std::abort();
    }
}

void asPrimary(QByteArrayView secret, QByteArrayView datagram) {
    ClockProbeAnswerer answerer;
    const auto echo = answerer.answer(secret, datagram, kSender, &fuzzNow);
    if (!echo) return;
    require(echo->size() == clockpacket::kEchoBytes, "an echo is 45 bytes");
    const auto probe = clockpacket::read(secret, datagram);
    require(probe && std::holds_alternative<clockpacket::Probe>(*probe), "only a probe is answered");
    const auto read = clockpacket::read(secret, *echo);
    require(read && std::holds_alternative<clockpacket::Echo>(*read), "the echo reads back");
    require(echo->sliced(1, 12) == datagram.sliced(1, 12), "the echo copies the probe's sequence and t1");
    require(!answerer.answer(secret, datagram, kSender, &fuzzNow), "a probe is answered once");
    // Only the port differs, so the repeat must be recognised by the probe itself and not by its
    // sender. The check after it shows that the refused repeat did not redirect the beacons.
    require(!answerer.answer(secret, datagram, {kSender.host, quint16(kSender.port + 1)}, &fuzzNow),
            "a probe heard again from another port is not answered");
    require(answerer.prober() == kSender, "beacons stay with the probe's own sender");
}

void asBackup(QByteArrayView secret, QByteArrayView datagram, bool healthy) {
    ClockBackupReceiver receiver;
    receiver.beginBurst();
    // Probes in flight whose sequence numbers a datagram may well hit, sent 1 ms before now.
    for (quint32 seq = 0; seq < 4; ++seq) receiver.probeSent(seq, kNow - 1'000'000);
    const std::optional<std::int64_t> offset = healthy ? std::optional<std::int64_t>(0) : std::nullopt;
    const auto beacon = receiver.receive(secret, datagram, kNow, offset);
    if (beacon) {
        const auto read = clockpacket::read(secret, datagram);
        require(read && std::holds_alternative<clockpacket::Beacon>(*read), "only a beacon is handed on");
        require(clockpacket::clipText(beacon->clip).size() == 36, "a clip identifier is 36 characters");
        require(!receiver.receive(secret, datagram, kNow, offset), "a beacon is handed on once");
    }
    // A best sample needs an echo that matched one of the four probes, and one datagram can match
    // one at most: an echo of sequence 2 leaves 0, 1 and 3 in flight.
    if (const auto& best = receiver.burstBest()) {
        require(best->rttNs >= 0 && best->rttNs < kLongestUsableRttNs, "a sample's rtt is usable");
        require(receiver.probesInFlight() == 3, "an echo takes its probe out of flight");
    }
}

}  // namespace

void exerciseClockDatagram(std::span<const std::byte> input) {
    if (input.empty()) return;
    const auto choice = static_cast<unsigned char>(input[0]);
    // Bit 0 takes the secret away and bit 1 gives a clock offset: a choice of 0 is a secret
    // without an offset, 3 an offset without a secret.
    const QByteArray secret = (choice & 1) ? QByteArray() : kSecret;
    const bool healthy = (choice & 2) != 0;
    const QByteArray datagram(reinterpret_cast<const char*>(input.data()) + 1, qsizetype(input.size()) - 1);
    // The tag is made with kSecret even when the handlers are given no secret, so those runs hear
    // a tagged datagram too.
    const QByteArray tagged = datagram + clockpacket::tag(kSecret, datagram);
    for (const QByteArray& heard : {datagram, tagged}) {
        asPrimary(secret, heard);
        asBackup(secret, heard, healthy);
    }
}
