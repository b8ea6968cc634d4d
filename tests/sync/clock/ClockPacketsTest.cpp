// The clock datagrams as each side hears them: what is read, and everything dropped.
#include "sync/clock/ClockBackupReceiver.h"
#include "sync/clock/ClockPackets.h"
#include "sync/clock/ClockProbeAnswerer.h"

#include "ClockTestPackets.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::kClockSecret;
using test::kOtherSecret;

// The fixed clock of the answering side; echoes made with it carry a t3 of exactly 7 s.
std::int64_t nowAtSevenSeconds() { return 7'000'000'000; }

// Its sixteen bytes all differ, so a swapped or shifted byte shows up in the offset test.
const QUuid kClip = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));

QByteArray probe(quint32 seq = 1, std::int64_t t1 = 1'000'000'000) {
    return clockpacket::probeBytes(kClockSecret, {seq, t1});
}
// The t1 here must equal the one heardBy() gives to probeSent(), or the echo would not match its
// probe.
QByteArray echo(quint32 seq = 1) {
    return clockpacket::echoBytes(kClockSecret, {seq, 6'999'000'000}, 6'999'999'900, &nowAtSevenSeconds);
}
QByteArray beacon(quint32 seq = 1) {
    return clockpacket::beaconBytes(kClockSecret, {seq, kClip, 1234, true, 5'000'000'000});
}

TEST(ClockPackets, EachPacketHasItsSizeAndReadsBackItsFields) {
    EXPECT_EQ(probe().size(), clockpacket::kProbeBytes);
    EXPECT_EQ(echo().size(), clockpacket::kEchoBytes);
    EXPECT_EQ(beacon().size(), clockpacket::kBeaconBytes);

    // A sequence with its top bit set and a negative time show that the first is read back
    // unsigned and the second signed.
    const auto readProbe = clockpacket::read(kClockSecret, probe(0xfffffffe, -5));
    ASSERT_TRUE(readProbe);
    const auto& p = std::get<clockpacket::Probe>(*readProbe);
    EXPECT_EQ(p.seq, 0xfffffffeu);
    EXPECT_EQ(p.t1, -5);

    const auto readEcho = clockpacket::read(kClockSecret, echo(9));
    ASSERT_TRUE(readEcho);
    const auto& e = std::get<clockpacket::Echo>(*readEcho);
    EXPECT_EQ(e.seq, 9u);
    EXPECT_EQ(e.t1, 6'999'000'000);
    EXPECT_EQ(e.t2, 6'999'999'900);
    EXPECT_EQ(e.t3, nowAtSevenSeconds());

    const auto readBeacon = clockpacket::read(kClockSecret, beacon(3));
    ASSERT_TRUE(readBeacon);
    const auto& b = std::get<clockpacket::Beacon>(*readBeacon);
    EXPECT_EQ(b.seq, 3u);
    EXPECT_EQ(clockpacket::clipText(b.clip), QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    EXPECT_EQ(b.frame, 1234);
    EXPECT_TRUE(b.playing);
    EXPECT_EQ(b.sentNs, 5'000'000'000);
}

// A probe is the type byte 1, the sequence in bytes 1 to 4, t1 in bytes 5 to 12, then a tag over
// all 13 bytes before it. A beacon has type 3, the same sequence field, the clip id in bytes 5 to
// 20 and the playing byte at 29. Both sides depend on this layout, so moving a field breaks the
// exchange with a peer that still uses the old one.
TEST(ClockPackets, FieldsSitAtTheirOffsetsBigEndian) {
    const QByteArray bytes = probe(0x01020304, 0x1122334455667788);
    EXPECT_EQ(bytes.first(13).toHex(), QByteArray("01010203041122334455667788"));
    EXPECT_EQ(bytes.sliced(13), clockpacket::tag(kClockSecret, bytes.first(13)));
    const QByteArray b = beacon(0x0a0b0c0d);
    EXPECT_EQ(b.first(5).toHex(), QByteArray("030a0b0c0d"));
    EXPECT_EQ(b.sliced(5, 16).toHex(), QByteArray("0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
    EXPECT_EQ(b[29], char(1));
}

TEST(ClockPackets, PlayingIsTrueOnlyForTheByteOne) {
    QByteArray body = beacon().first(clockpacket::kBeaconBytes - clockpacket::kTagBytes);
    // The body is tagged again after the change; under the old tag the packet would be refused
    // before the playing byte mattered.
    body[29] = char(2);
    const auto read = clockpacket::read(kClockSecret, body + clockpacket::tag(kClockSecret, body));
    ASSERT_TRUE(read);
    EXPECT_FALSE(std::get<clockpacket::Beacon>(*read).playing);
}

enum class Side { primary, backup };

// The secret is the listener's. The datagrams are made under kClockSecret, so another secret or an
// empty one here stands for a side that does not share it.
struct HeardCase {
    const char* name;
    Side side;
    QByteArray datagram;
    QByteArray secret;
    bool heard;
};

// Whether a side acts on the datagram: the Primary answers a probe, the Backup takes an
// echo of its probe 1 into the burst or hands on a beacon.
bool heardBy(Side side, const QByteArray& secret, const QByteArray& datagram) {
    // Each call makes a new answerer or receiver. The cases reuse sequence 1, which a kept object
    // would refuse as already heard.
    if (side == Side::primary) {
        ClockProbeAnswerer answerer;
        return answerer.answer(secret, datagram, test::kProber, &nowAtSevenSeconds).has_value();
    }
    ClockBackupReceiver receiver;
    receiver.beginBurst();
    receiver.probeSent(1, 6'999'000'000);
    // Without an offset, a beacon's send time is not judged. The echo arrives 2 ms after t1 and
    // was held for 100 ns, so its rtt of 1,999,900 ns is well under the 50 ms limit.
    const auto beacon = receiver.receive(secret, datagram, 7'001'000'000, std::nullopt);
    // receive() returns only beacons; an accepted echo shows up as the burst's best instead.
    return beacon.has_value() || receiver.burstBest().has_value();
}

TEST(ClockPackets, EachSideHearsOnlyWholeTaggedPacketsOfItsOwnTypes) {
    // Each damaged packet has one fault. The flips change a single bit, in the tag's last byte or
    // inside the echo's t1, while the unknown type gets a correct tag, so it is refused for its
    // type alone.
    QByteArray flippedTag = probe();
    flippedTag[flippedTag.size() - 1] = char(flippedTag.back() ^ 1);
    QByteArray flippedBody = echo();
    flippedBody[6] = char(flippedBody[6] ^ 1);
    QByteArray unknownBody = probe().first(13);
    unknownBody[0] = char(0x04);
    const QByteArray unknownType = unknownBody + clockpacket::tag(kClockSecret, unknownBody);
    // As long as a tag by itself, with no body in front of it.
    const QByteArray sixteen(16, '\x01');

    // A packet may be longer than its size, with the extra bytes in front of the tag, but not one
    // byte shorter: 28 bytes is one under a probe, 44 one under an echo and 53 one under a beacon.
    const HeardCase cases[] = {
        {"probe", Side::primary, probe(), kClockSecret, true},
        {"echo", Side::backup, echo(), kClockSecret, true},
        {"beacon", Side::backup, beacon(), kClockSecret, true},
        {"probe with extra bytes before its tag", Side::primary, test::paddedBeforeTag(kClockSecret, probe(), 7),
         kClockSecret, true},
        {"echo with extra bytes before its tag", Side::backup, test::paddedBeforeTag(kClockSecret, echo(), 1),
         kClockSecret, true},
        {"beacon with extra bytes before its tag", Side::backup, test::paddedBeforeTag(kClockSecret, beacon(), 300),
         kClockSecret, true},
        {"probe of 28 bytes", Side::primary, test::shortByOne(kClockSecret, probe()), kClockSecret, false},
        {"echo of 44 bytes", Side::backup, test::shortByOne(kClockSecret, echo()), kClockSecret, false},
        {"beacon of 53 bytes", Side::backup, test::shortByOne(kClockSecret, beacon()), kClockSecret, false},
        {"16 bytes to the Primary", Side::primary, sixteen, kClockSecret, false},
        {"16 bytes to the Backup", Side::backup, sixteen, kClockSecret, false},
        {"empty datagram", Side::backup, QByteArray(), kClockSecret, false},
        {"probe with a changed tag", Side::primary, flippedTag, kClockSecret, false},
        {"echo with a changed body", Side::backup, flippedBody, kClockSecret, false},
        {"unknown type", Side::primary, unknownType, kClockSecret, false},
        {"echo at the Primary", Side::primary, echo(), kClockSecret, false},
        {"beacon at the Primary", Side::primary, beacon(), kClockSecret, false},
        {"probe at the Backup", Side::backup, probe(), kClockSecret, false},
        {"probe under another secret", Side::primary, probe(), kOtherSecret, false},
        {"beacon under another secret", Side::backup, beacon(), kOtherSecret, false},
        {"probe with no secret", Side::primary, probe(), QByteArray(), false},
        {"echo with no secret", Side::backup, echo(), QByteArray(), false},
    };
    for (const HeardCase& c : cases) {
        EXPECT_EQ(heardBy(c.side, c.secret, c.datagram), c.heard) << c.name;
    }
}

TEST(ClockPackets, TheEchoCopiesTheProbesSequenceAndT1) {
    ClockProbeAnswerer answerer;
    const auto answer = answerer.answer(kClockSecret, probe(77, 123456789), test::kProber, &nowAtSevenSeconds);
    ASSERT_TRUE(answer);
    // Bytes 1 to 12 hold the sequence and t1 in both packet types, so they can be compared without
    // reading either packet.
    EXPECT_EQ(answer->sliced(1, 12), probe(77, 123456789).sliced(1, 12));
    const auto read = clockpacket::read(kClockSecret, *answer);
    ASSERT_TRUE(read);
    // The answerer takes t2 from the clock it is given, so the fixed clock makes it exactly 7 s.
    EXPECT_EQ(std::get<clockpacket::Echo>(*read).t2, nowAtSevenSeconds());
}

}  // namespace
}  // namespace orvelo
