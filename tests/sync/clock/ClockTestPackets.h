#pragma once

// Datagrams for the clock tests: the three packets built under a secret, cut or padded; and
// the second their times are counted in.

#include "sync/clock/ClockPackets.h"
#include "sync/clock/ClockProbeAnswerer.h"

#include <QByteArray>

#include <cstdint>

namespace orvelo::test {

inline constexpr std::int64_t kSecond = 1'000'000'000;

inline const QByteArray kClockSecret = QByteArray(32, '\x5a');
inline const QByteArray kOtherSecret = QByteArray(32, '\x3c');

// The Backup a Primary hears its probes from.
inline const ClockSender kProber{QStringLiteral("192.0.2.7"), 50123};

// Extra bytes between a packet's fixed fields and a tag made over them all.
inline QByteArray paddedBeforeTag(QByteArrayView secret, const QByteArray& datagram, int extraBytes) {
    QByteArray body = datagram.first(datagram.size() - clockpacket::kTagBytes);
    body.append(QByteArray(extraBytes, '\x7e'));
    return body + clockpacket::tag(secret, body);
}

// A packet shortened by one byte, its tag made anew over what is left.
inline QByteArray shortByOne(QByteArrayView secret, const QByteArray& datagram) {
    const QByteArray body = datagram.first(datagram.size() - clockpacket::kTagBytes - 1);
    return body + clockpacket::tag(secret, body);
}

}  // namespace orvelo::test
