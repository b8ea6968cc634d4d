#pragma once

// The clock channel's three datagrams. Every multi-byte integer is big-endian, every field
// sits at a fixed offset, and the last 16 bytes are the tag: the first 16 bytes of
// HMAC-SHA256 keyed with the link secret over every byte before it.
//
//   probe,  29 bytes: type 0x01 | sequence u32 | t1 i64 | tag
//   echo,   45 bytes: type 0x02 | sequence u32 | t1 i64 | t2 i64 | t3 i64 | tag
//   beacon, 54 bytes: type 0x03 | sequence u32 | clip UUID 16 raw bytes | frame i64 |
//                     playing u8 | send time i64 | tag
//
// The beacon's sequence number (its own count on the Primary) lets the Backup drop a
// replayed beacon; it sits right after the type byte, where the probe and the echo carry
// theirs. A datagram longer than its type's size is read by its fixed fields, the bytes
// between them and the tag ignored.

#include <QByteArray>
#include <QByteArrayView>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

namespace orvelo::clockpacket {

constexpr char kProbeType = 0x01;
constexpr char kEchoType = 0x02;
constexpr char kBeaconType = 0x03;
constexpr int kTagBytes = 16;
constexpr int kProbeBytes = 29;
constexpr int kEchoBytes = 45;
constexpr int kBeaconBytes = 54;

struct Probe {
    quint32 seq = 0;
    std::int64_t t1 = 0;
};

struct Echo {
    quint32 seq = 0;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    std::int64_t t3 = 0;
};

struct Beacon {
    quint32 seq = 0;
    QUuid clip;
    std::int64_t frame = 0;
    bool playing = false;
    std::int64_t sentNs = 0;
};

using Packet = std::variant<Probe, Echo, Beacon>;

// The tag of a body under the secret.
QByteArray tag(QByteArrayView secret, QByteArrayView body);

QByteArray probeBytes(QByteArrayView secret, const Probe& probe);
// The echo of a probe: t3 is read through readT3 right before the tag is made, so that the
// time spent building the echo stays out of the round trip.
QByteArray echoBytes(QByteArrayView secret, const Probe& probe, std::int64_t t2, std::int64_t (*readT3)());
QByteArray beaconBytes(QByteArrayView secret, const Beacon& beacon);

// The packet a datagram holds: none when the secret is empty, the datagram is not longer than
// a tag, the tag does not match (compared in constant time), the type is unknown or the
// datagram is shorter than its type's size.
std::optional<Packet> read(QByteArrayView secret, QByteArrayView datagram);

// The canonical text of a clip identifier: 36 characters, upper-case hex with hyphens.
QString clipText(const QUuid& clip);

}  // namespace orvelo::clockpacket
