/*
 * Writes and reads the clock channel's three datagrams: a type byte, big-endian fields, and a
 * shortened HMAC-SHA256 tag over all that precedes it. The writers append their fields in order
 * and finish through tagged. read checks the tag before it looks at the type, then takes fields
 * from fixed positions, so a change to a writer's order needs the same change in read.
 */
#include "sync/clock/ClockPackets.h"

#include "sync/crypto/SyncCrypto.h"

#include <QtEndian>

namespace orvelo::clockpacket {
namespace {

void appendU32(QByteArray& bytes, quint32 value) {
    char field[4];
    qToBigEndian(value, field);
    bytes.append(field, 4);
}

void appendI64(QByteArray& bytes, std::int64_t value) {
    char field[8];
    qToBigEndian(static_cast<qint64>(value), field);
    bytes.append(field, 8);
}

quint32 u32At(QByteArrayView bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.data() + at); }
std::int64_t i64At(QByteArrayView bytes, qsizetype at) { return qFromBigEndian<qint64>(bytes.data() + at); }

QByteArray tagged(QByteArrayView secret, QByteArray body) {
    body.append(tag(secret, body));
    return body;
}

}  // namespace

// Writers and read both get the tag here, so its length and input agree on both sides.
QByteArray tag(QByteArrayView secret, QByteArrayView body) {
    return SyncCrypto::hmacSha256(secret, body).left(kTagBytes);
}

QByteArray probeBytes(QByteArrayView secret, const Probe& probe) {
    QByteArray body;
    body.reserve(kProbeBytes);
    body.append(kProbeType);
    appendU32(body, probe.seq);
    appendI64(body, probe.t1);
    return tagged(secret, std::move(body));
}

// t3 is read through a function, after the other fields are in place, so that it lies as near to
// the sending as it can; only the tag is computed later.
QByteArray echoBytes(QByteArrayView secret, const Probe& probe, std::int64_t t2, std::int64_t (*readT3)()) {
    QByteArray body;
    body.reserve(kEchoBytes);
    body.append(kEchoType);
    appendU32(body, probe.seq);
    appendI64(body, probe.t1);
    appendI64(body, t2);
    appendI64(body, readT3());
    return tagged(secret, std::move(body));
}

QByteArray beaconBytes(QByteArrayView secret, const Beacon& beacon) {
    QByteArray body;
    body.reserve(kBeaconBytes);
    body.append(kBeaconType);
    appendU32(body, beacon.seq);
    body.append(beacon.clip.toRfc4122());
    appendI64(body, beacon.frame);
    body.append(beacon.playing ? char(1) : char(0));
    appendI64(body, beacon.sentNs);
    return tagged(secret, std::move(body));
}

std::optional<Packet> read(QByteArrayView secret, QByteArrayView datagram) {
    // An empty secret refuses every datagram. The size must exceed the tag's so that the body
    // holds at least the type byte read below.
    if (secret.isEmpty() || datagram.size() <= kTagBytes) return std::nullopt;
    const QByteArrayView body = datagram.first(datagram.size() - kTagBytes);
    // The comparison takes the same time wherever the bytes differ, so its duration does not tell
    // how much of a tag was right.
    if (!SyncCrypto::equalInConstantTime(tag(secret, body), datagram.last(kTagBytes))) return std::nullopt;
    switch (datagram[0]) {
    case kProbeType:
        // A lower bound only: a longer datagram with a valid tag is still read, and its extra
        // bytes are ignored.
        if (datagram.size() < kProbeBytes) return std::nullopt;
        return Probe{u32At(body, 1), i64At(body, 5)};
    case kEchoType:
        if (datagram.size() < kEchoBytes) return std::nullopt;
        return Echo{u32At(body, 1), i64At(body, 5), i64At(body, 13), i64At(body, 21)};
    case kBeaconType:
        if (datagram.size() < kBeaconBytes) return std::nullopt;
        // Positions follow beaconBytes: type at 0, seq at 1, the 16 clip bytes at 5, frame at 21,
        // playing at 29, sentNs at 30. A playing byte other than 1 reads as not playing.
        return Beacon{u32At(body, 1), QUuid::fromRfc4122(body.sliced(5, 16)), i64At(body, 21), body[29] == 1,
                      i64At(body, 30)};
    default: return std::nullopt;
    }
}

QString clipText(const QUuid& clip) { return clip.toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace orvelo::clockpacket
