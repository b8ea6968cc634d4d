// A clock facing raw sockets that play its peer, forge datagrams from elsewhere or replay
// what they heard.
#include "sync/SyncClock.h"
#include "sync/clock/ClockPackets.h"

#include "ClockTestPackets.h"
#include "Patience.h"

#include <gtest/gtest.h>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <mutex>
#include <vector>

namespace orvelo {
namespace {

using test::kClockSecret;
using test::kOtherSecret;
using test::kPatienceMs;

// Both addresses are loopback, so sockets bound to them reach each other on one machine and a
// datagram from kStranger differs from the peer's in its source address.
const QHostAddress kPeer(QStringLiteral("127.0.0.1"));
const QHostAddress kStranger(QStringLiteral("127.0.0.2"));

// Port 0 lets the system pick a free port, which callers read back with localPort(). A failed bind
// is recorded as a test failure, yet the socket is still returned.
std::unique_ptr<QUdpSocket> socketOn(const QHostAddress& address) {
    auto socket = std::make_unique<QUdpSocket>();
    EXPECT_TRUE(socket->bind(address, 0)) << socket->errorString().toStdString();
    return socket;
}

// Runs the event loop while it waits, so that a ScriptedPrimary or a queued signal can work
// meanwhile. Silence for kPatienceMs gives nullopt, which callers must check before use.
std::optional<QNetworkDatagram> nextDatagram(QUdpSocket& socket) {
    if (!QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, kPatienceMs)) return std::nullopt;
    return socket.receiveDatagram();
}

// Plays the Primary for one Backup: answers the probes of the first burst with echoes under
// a secret of its choice, sent from a socket of its choice, and counts every probe.
class ScriptedPrimary {
public:
    enum class From { peer, strangerAddress, peerAddressOtherPort };

    // A null answerer_ means that echoes leave through listener_, from the very address and port
    // the Backup probes. The slot holds this, so the object must stay where it was built; the test
    // keeps it behind a unique_ptr, and a growing vector then moves just the pointer.
    ScriptedPrimary(QByteArray echoSecret, From from)
        : echoSecret_(std::move(echoSecret)), listener_(socketOn(kPeer)),
          answerer_(from == From::peer ? nullptr : socketOn(from == From::strangerAddress ? kStranger : kPeer)) {
        QObject::connect(listener_.get(), &QUdpSocket::readyRead, listener_.get(), [this] { answer(); });
    }

    quint16 port() const { return listener_->localPort(); }
    int probes() const { return probes_; }

private:
    // The thirteenth probe is counted but not answered, so a count above 12 shows that a second
    // burst has begun while the Backup's samples can still come from the first one alone.
    static constexpr int kBurst = 12;

    void answer() {
        // One readyRead can stand for several datagrams, and leftovers might not raise another, so
        // the queue is emptied here.
        while (listener_->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = listener_->receiveDatagram();
            // Probes are read under kClockSecret even when the echoes use another secret: the
            // Backup holds kClockSecret in each case, and its probes must be counted alike.
            const auto packet = clockpacket::read(kClockSecret, datagram.data());
            if (!packet || !std::holds_alternative<clockpacket::Probe>(*packet)) continue;
            // The count goes up before the comparison: probe 12 is still answered, probe 13 raises
            // the count to 13 and is dropped.
            if (++probes_ > kBurst) continue;
            const QByteArray echo = clockpacket::echoBytes(echoSecret_, std::get<clockpacket::Probe>(*packet),
                                                           SyncClock::nowNs(), &SyncClock::nowNs);
            // The echo goes to the probe's source whichever socket sends it, so a refusal comes
            // from the echo's origin or tag and not from a wrong destination.
            QUdpSocket& from = answerer_ ? *answerer_ : *listener_;
            from.writeDatagram(echo, datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }

    QByteArray echoSecret_;
    std::unique_ptr<QUdpSocket> listener_;
    std::unique_ptr<QUdpSocket> answerer_;
    int probes_ = 0;
};

// Gives each case its own Primary and Backup, lets one burst be answered in full and then compares
// sample counts: a burst that was heard folds into one sample, a refused one leaves 0.
TEST(SyncClockHostilePeer, TheBackupHearsEchoesOnlyFromThePrimarysAddressAndPortUnderTheSecret) {
    struct Case {
        const char* name;
        QByteArray secret;
        ScriptedPrimary::From from;
        bool heard;
    };
    // Each row after the first changes one thing from it, either the secret or the sending socket,
    // so a failure names the check that let the echo in.
    const Case cases[] = {
        {"the peer", kClockSecret, ScriptedPrimary::From::peer, true},
        {"another secret", kOtherSecret, ScriptedPrimary::From::peer, false},
        {"another address", kClockSecret, ScriptedPrimary::From::strangerAddress, false},
        {"another port of the peer's address", kClockSecret, ScriptedPrimary::From::peerAddressOtherPort, false},
    };
    // All at once: each is judged when its Backup's second burst begins, after the first one's fold.
    std::vector<std::unique_ptr<ScriptedPrimary>> primaries;
    std::vector<std::unique_ptr<SyncClock>> backups;
    for (const Case& c : cases) {
        primaries.push_back(std::make_unique<ScriptedPrimary>(c.secret, c.from));
        backups.push_back(std::make_unique<SyncClock>(SyncClock::Services{{}, {}, 0}));
        // The secret is set before start(); otherwise the first burst would find none and the
        // probe counts would no longer line up with the bursts.
        backups.back()->setLinkSecret(kClockSecret);
        backups.back()->start(SyncRole::backup, kPeer.toString(), primaries.back()->port(), QString());
    }
    // The 12 repeats ScriptedPrimary's private kBurst and must change with it. Backups that get
    // here early may go on probing while the slowest catches up, but those probes go unanswered
    // and add no sample.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(primaries.begin(), primaries.end(), [](const auto& p) { return p->probes() > 12; }); },
        kPatienceMs));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(backups[i]->sampleCount(), cases[i].heard ? 1 : 0) << cases[i].name;
    }
}

// Sends good and bad beacons to one Backup and uses the last good one as an end mark. They queue
// at the same receiving port, so once frame 6 is heard the earlier ones have been judged as well.
TEST(SyncClockHostilePeer, TheBackupHandsOnEachBeaconOnceAndOnlyFromThePrimary) {
    auto primarySocket = socketOn(kPeer);
    auto stranger = socketOn(kStranger);
    SyncClock backup(SyncClock::Services{{}, {}, 0});
    backup.setLinkSecret(kClockSecret);
    // The handler can run on the clock's thread while the test looks at the frames, so both sides
    // take this lock.
    std::mutex mutex;
    std::vector<std::int64_t> frames;
    backup.setOnBeacon([&](const QString&, std::int64_t frame, bool, std::int64_t) {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    });
    backup.start(SyncRole::backup, kPeer.toString(), primarySocket->localPort(), QString());
    // The Backup's own port is not known in advance. Its first probe reveals it, and toBackup
    // sends there.
    const auto probe = nextDatagram(*primarySocket);
    ASSERT_TRUE(probe);
    // The number given serves as both sequence and frame, so frame 5 in the results means beacon 5
    // was taken.
    const auto beacon = [](quint32 seq, QByteArrayView secret = kClockSecret) {
        // The frame tells the beacons apart.
        return clockpacket::beaconBytes(secret, {seq, QUuid::createUuid(), seq, true, SyncClock::nowNs()});
    };
    const auto toBackup = [&](QUdpSocket& from, const QByteArray& datagram) {
        from.writeDatagram(datagram, probe->senderAddress(), quint16(probe->senderPort()));
    };
    // Kept as bytes because a second beacon(5) would carry a new UUID and time and would not be a
    // true replay.
    const QByteArray five = beacon(5);
    toBackup(*primarySocket, five);
    toBackup(*primarySocket, five);                     // replayed
    toBackup(*primarySocket, beacon(4));                // older
    // Numbers 9 and 8 lie above the closing 6 on purpose. If a refused beacon still raised the
    // highest number seen, 6 would count as old and the wait below would run out.
    toBackup(*stranger, beacon(9));                     // from elsewhere
    toBackup(*primarySocket, beacon(8, kOtherSecret));  // under another secret
    toBackup(*primarySocket, beacon(6));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return !frames.empty() && frames.back() == 6;
        },
        kPatienceMs));
    std::lock_guard lock(mutex);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{5, 6}));
}

// Checks which probes are echoed and, through the beacons, whom the Primary takes for its peer,
// first within one run and then across a restart of the peer.
TEST(SyncClockHostilePeer, ThePrimaryEchoesEachProbeOfItsPeerOnceAndSendsBeaconsToTheLastProber) {
    SyncClock primary(SyncClock::Services{{}, {}, 0});
    primary.setLinkSecret(kClockSecret);
    primary.start(SyncRole::primary, kPeer.toString(), 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
    auto peer = socketOn(kPeer);
    auto stranger = socketOn(kStranger);
    // The time is 1000 plus the sequence, so probe 3 carries 1003 and the t1 in its echo can be
    // checked against the seq beside it.
    const auto probe = [&](QUdpSocket& from, quint32 seq) {
        from.writeDatagram(clockpacket::probeBytes(kClockSecret, {seq, 1000 + seq}), kPeer, primary.boundPort());
    };
    probe(*stranger, 1);  // from elsewhere
    probe(*peer, 3);
    probe(*peer, 3);  // replayed
    probe(*peer, 2);  // older
    probe(*peer, 4);
    std::vector<quint32> echoed;
    // Probe 4 is sent last, so a wrong echo of the repeated 3 or of 2 would reach this socket
    // before the echo of 4 and show up in the list.
    while (echoed.empty() || echoed.back() != 4) {
        const auto datagram = nextDatagram(*peer);
        ASSERT_TRUE(datagram);
        const auto echo = clockpacket::read(kClockSecret, datagram->data());
        ASSERT_TRUE(echo && std::holds_alternative<clockpacket::Echo>(*echo));
        EXPECT_EQ(std::get<clockpacket::Echo>(*echo).t1, 1000 + std::get<clockpacket::Echo>(*echo).seq);
        echoed.push_back(std::get<clockpacket::Echo>(*echo).seq);
    }
    EXPECT_EQ(echoed, (std::vector<quint32>{3, 4}));
    // An echo of probe 1 would have gone back to the stranger's socket, so its absence is checked
    // there and not in the list above.
    EXPECT_FALSE(stranger->hasPendingDatagrams());

    primary.sendBeacon(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), 77, true);
    const auto datagram = nextDatagram(*peer);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->data().size(), clockpacket::kBeaconBytes);
    const auto beacon = clockpacket::read(kClockSecret, datagram->data());
    ASSERT_TRUE(beacon && std::holds_alternative<clockpacket::Beacon>(*beacon));
    EXPECT_EQ(std::get<clockpacket::Beacon>(*beacon).frame, 77);

    // The peer's program started again: from a new port, counting from the start, on a clock
    // that has moved on. It is answered and the beacons follow it.
    auto restarted = socketOn(kPeer);
    // Sequence 1 is below the 4 already heard, but time 2000 is above 1004. The answer shows that
    // a lower sequence alone does not rule out a new run.
    restarted->writeDatagram(clockpacket::probeBytes(kClockSecret, {1, 2000}), kPeer, primary.boundPort());
    const auto again = nextDatagram(*restarted);
    ASSERT_TRUE(again);
    const auto echo = clockpacket::read(kClockSecret, again->data());
    ASSERT_TRUE(echo && std::holds_alternative<clockpacket::Echo>(*echo));
    EXPECT_EQ(std::get<clockpacket::Echo>(*echo).seq, 1u);
    // A probe from the earlier run's port and time moves nothing back.
    probe(*peer, 5);
    // The old port's probe 5 has a higher sequence than the restarted peer's 1, but its time is
    // 1005 against 2000. Frame 78 must therefore still reach the restarted socket.
    primary.sendBeacon(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), 78, true);
    const auto followed = nextDatagram(*restarted);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->data().size(), clockpacket::kBeaconBytes);
    EXPECT_FALSE(peer->hasPendingDatagrams());
}

// Here the replays come from the peer's own address under the right secret, so neither of those
// checks can stop them; what gives them away is that their sequence and time were already heard.
TEST(SyncClockHostilePeer, AProbeReplayedFromAnotherPortOfThePeerGetsNoEchoAndTakesNoBeacons) {
    SyncClock primary(SyncClock::Services{{}, {}, 0});
    primary.setLinkSecret(kClockSecret);
    primary.start(SyncRole::primary, kPeer.toString(), 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
    auto backup = socketOn(kPeer);
    auto replayer = socketOn(kPeer);
    const auto toPrimary = [&](QUdpSocket& from, const QByteArray& datagram) {
        from.writeDatagram(datagram, kPeer, primary.boundPort());
    };
    const auto probe = [](quint32 seq) { return clockpacket::probeBytes(kClockSecret, {seq, SyncClock::nowNs()}); };
    // Gives nullopt both when nothing arrives in time and when the datagram does not read under
    // the secret.
    const auto nextPacket = [](QUdpSocket& socket) -> std::optional<clockpacket::Packet> {
        const auto datagram = nextDatagram(socket);
        if (!datagram) return std::nullopt;
        return clockpacket::read(kClockSecret, datagram->data());
    };
    // A missing packet or one of another kind becomes nullopt, which compares unequal to any
    // sequence number, so the expectations below fail cleanly instead of reading the wrong
    // variant.
    const auto echoed = [](const std::optional<clockpacket::Packet>& packet) -> std::optional<quint32> {
        if (!packet || !std::holds_alternative<clockpacket::Echo>(*packet)) return std::nullopt;
        return std::get<clockpacket::Echo>(*packet).seq;
    };

    // The bytes are kept for the replays; calling probe(1) again would stamp a later time.
    const QByteArray heard = probe(1);
    toPrimary(*backup, heard);
    ASSERT_EQ(echoed(nextPacket(*backup)), 1u);
    // The one probe heard, sent again and again from another port between the Backup's own;
    // the Primary takes its datagrams in order, so each replay was judged before the echo the
    // Backup waits for.
    for (quint32 seq = 2; seq <= 4; ++seq) {
        for (int replay = 0; replay < 8; ++replay) toPrimary(*replayer, heard);
        toPrimary(*backup, probe(seq));
        EXPECT_EQ(echoed(nextPacket(*backup)), seq);
    }
    EXPECT_FALSE(replayer->hasPendingDatagrams()) << "a replay was echoed";
    // One more replay, so that the last probe sent before the beacons comes from the replayer's
    // port. A Primary that simply followed the latest datagram would now send the beacons there.
    toPrimary(*replayer, heard);
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        primary.sendBeacon(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), frame, true);
        const auto beacon = nextPacket(*backup);
        ASSERT_TRUE(beacon && std::holds_alternative<clockpacket::Beacon>(*beacon));
        EXPECT_EQ(std::get<clockpacket::Beacon>(*beacon).frame, frame);
    }
    EXPECT_FALSE(replayer->hasPendingDatagrams()) << "the beacons moved to the replayer";
}

// Starts the Backup without a key, checks that it stays silent, then keys it while running and
// expects a probe that reads under that key, with no second start().
TEST(SyncClockHostilePeer, WithoutALinkSecretNothingIsSentOrHeard) {
    auto primarySocket = socketOn(kPeer);
    SyncClock backup(SyncClock::Services{{}, {}, 0});
    backup.start(SyncRole::backup, kPeer.toString(), primarySocket->localPort(), QString());
    // Keyed later: the first probe to arrive then belongs to a burst after the key was set.
    QTest::qWait(500);
    EXPECT_FALSE(primarySocket->hasPendingDatagrams()) << "the first burst found no secret";
    backup.setLinkSecret(kClockSecret);
    const auto probe = nextDatagram(*primarySocket);
    ASSERT_TRUE(probe);
    EXPECT_TRUE(clockpacket::read(kClockSecret, probe->data()));
}

}  // namespace
}  // namespace orvelo
