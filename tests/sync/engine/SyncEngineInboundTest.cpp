// What a machine does with the connections that reach it: hellos it refuses, frames that may
// not arrive unauthenticated, idle and garbage connections that must never keep the real
// peer out, and the messages it hands on to its owner.

#include "SyncMachine.h"
#include "log/Log.h"
#include "sync/crypto/HexText.h"
#include "sync/crypto/SyncCrypto.h"
#include "sync/wire/SyncWire.h"

#include <gtest/gtest.h>
#include <QTcpSocket>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::SyncMachine;
using test::waitUntil;

// A peer built from the real wire, saying whatever a case needs.
class WirePeer {
public:
    WirePeer(quint16 port, const QByteArray& secret) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        connected_ = socket_.waitForConnected(5000);
        wire_ = std::make_unique<SyncWire>(&socket_, secret);
        wire_->setOnClosed([this](const QString& reason) { closeReasons.push_back(reason); });
        wire_->setOnMessage([this](const SyncMessage& message, bool) { received.push_back(message); });
        wire_->start();
    }
    bool isConnected() const { return connected_; }
    bool isClosed() const { return socket_.state() != QAbstractSocket::ConnectedState || !closeReasons.isEmpty(); }
    void send(const SyncMessage& message) { wire_->send(message); }

    QStringList closeReasons;
    std::vector<SyncMessage> received;

private:
    QTcpSocket socket_;
    bool connected_ = false;
    std::unique_ptr<SyncWire> wire_;
};

SyncMessage::Hello helloFrom(const QString& name, SyncRole role, qint64 proto = 1, qint64 minProto = 1) {
    SyncMessage::Hello hello;
    hello.proto = proto;
    hello.minProto = minProto;
    hello.build = 320;
    hello.role = role;
    hello.name = name;
    return hello;
}

// Connections to a machine from an address of their own on loopback that never say a word:
// each one the machine closes is opened again at the next refill. Churning ones are dropped
// the moment they are connected and opened again at once, as fast as the loop turns.
class SilentCrowd {
public:
    enum class Mode { hold, churn };

    SilentCrowd(quint16 port, int size, Mode mode, const QHostAddress& from = QHostAddress(QStringLiteral("127.0.0.2")))
        : port_(port), mode_(mode), from_(from) {
        for (int i = 0; i < size; ++i) {
            sockets_.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket* socket = sockets_.back().get();
            if (mode_ == Mode::churn) {
                QObject::connect(socket, &QTcpSocket::connected, socket, [socket] { socket->abort(); });
                // However it ended (dropped here, or closed or refused there), it dials again.
                QObject::connect(socket, &QTcpSocket::stateChanged, socket,
                                 [this, socket](QAbstractSocket::SocketState state) {
                                     if (state != QAbstractSocket::UnconnectedState) return;
                                     QMetaObject::invokeMethod(
                                         socket, [this, socket] { dial(*socket); }, Qt::QueuedConnection);
                                 });
            }
            dial(*socket);
        }
    }

    void refill() {
        for (const auto& socket : sockets_) dial(*socket);
    }
    // The connection opened nth, counted from 0, as the machine left it.
    QTcpSocket& socket(std::size_t nth) { return *sockets_.at(nth); }
    int dials() const { return dials_; }

private:
    void dial(QTcpSocket& socket) {
        if (socket.state() != QAbstractSocket::UnconnectedState) return;  // dialled already
        socket.bind(from_, 0);
        socket.connectToHost(QHostAddress::LocalHost, port_);
        ++dials_;
    }

    quint16 port_;
    Mode mode_;
    QHostAddress from_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
    int dials_ = 0;
};

bool bothConnected(SyncMachine& a, SyncMachine& b) {
    return a.engine.linkState() == SyncLinkState::connected && b.engine.linkState() == SyncLinkState::connected;
}

// Moves both machines' time on, refilling the crowd between steps, until both are connected
// or the time is up; true when they are.
bool connectThroughCrowd(SyncMachine& a, SyncMachine& b, SilentCrowd& crowd, std::chrono::milliseconds limit) {
    for (auto spent = 0ms; spent < limit && !bothConnected(a, b); spent += 250ms) {
        test::advanceBoth(a, b, 250ms);
        crowd.refill();
    }
    return waitUntil([&] { return bothConnected(a, b); });
}

// A Backup paired with a Primary that has gone; returns the Backup's secret.
QByteArray pairedBackupAlone(SyncMachine& backup) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    primary.pairWith(backup);
    primary.engine.configure(false, {});
    waitUntil([&] { return backup.engine.linkState() == SyncLinkState::lost; });
    return *bytesFromHexString(backup.store.load()->secretHex);
}

TEST(SyncEngineInbound, HellosOfAnotherProtocolOrTheSameRoleAreRefusedWithTheirText) {
    struct Case {
        SyncMessage::Hello hello;
        QString error;
    };
    const Case cases[] = {
        {helloFrom(QStringLiteral("Old Mac"), SyncRole::primary, 2, 2),
         QStringLiteral("This computer runs sync protocol 1 but Old Mac runs 2. Update both machines (ORVELO → "
                        "Check for Updates…) and reconnect.")},
        {helloFrom(QStringLiteral("Twin"), SyncRole::backup),
         QStringLiteral("Both machines claim the backup role — re-pair to fix which machine leads.")},
    };
    SyncMachine backup(QStringLiteral("Stage Right"));
    const QByteArray secret = pairedBackupAlone(backup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        WirePeer peer(backup.port(), secret);
        ASSERT_TRUE(peer.isConnected());
        peer.send({c.hello});
        ASSERT_TRUE(waitUntil([&] { return peer.isClosed(); }));
        ASSERT_TRUE(waitUntil([&] { return backup.engine.lastError() == c.error; }));
        EXPECT_EQ(backup.engine.linkState(), SyncLinkState::searching);
        EXPECT_TRUE(backup.store.load().has_value());
    }
    // A newer peer that still speaks this protocol is welcome.
    WirePeer newer(backup.port(), secret);
    newer.send({helloFrom(QStringLiteral("New Mac"), SyncRole::primary, 2, 1)});
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connected; }));
    EXPECT_TRUE(waitUntil([&] { return !newer.received.empty(); }));
    EXPECT_TRUE(std::holds_alternative<SyncMessage::Hello>(newer.received.front().payload));
}

TEST(SyncEngineInbound, APairedLinkClosesOnFramesWithoutItsSecretAndAnUnpairedOneOnAnythingButPairing) {
    SyncMachine unpaired(QStringLiteral("Spare"));
    unpaired.enable();
    WirePeer plain(unpaired.port(), {});
    plain.send({helloFrom(QStringLiteral("Stranger"), SyncRole::primary)});
    ASSERT_TRUE(waitUntil([&] { return plain.isClosed(); }));
    EXPECT_EQ(unpaired.engine.linkState(), SyncLinkState::searching);

    SyncMachine backup(QStringLiteral("Stage Right"));
    pairedBackupAlone(backup);
    WirePeer wrongSecret(backup.port(), QByteArray(32, 'x'));
    wrongSecret.send({helloFrom(QStringLiteral("Stage Left"), SyncRole::primary)});
    ASSERT_TRUE(waitUntil([&] { return wrongSecret.isClosed(); }));
    test::settle();
    EXPECT_NE(backup.engine.linkState(), SyncLinkState::connected);
    // An unauthenticated unpair cannot end a pairing.
    WirePeer unpairing(backup.port(), {});
    unpairing.send({SyncMessage::Unpair{}});
    ASSERT_TRUE(waitUntil([&] { return unpairing.isClosed(); }));
    EXPECT_TRUE(backup.store.load().has_value());
    EXPECT_TRUE(backup.engine.pairing().has_value());
    // Nor can an unauthenticated fire or frame mark reach the mirror, which would start or move
    // the player.
    for (const SyncMessage& message : {SyncMessage{SyncMessage::PlayFire{1, 0, 0}},
                                       SyncMessage{SyncMessage::FrameMark{1200, 0, 25, false, 1, true, {}}}}) {
        WirePeer stranger(backup.port(), {});
        stranger.send({message});
        ASSERT_TRUE(waitUntil([&] { return stranger.isClosed(); }));
    }
    test::settle();
    EXPECT_TRUE(backup.delivered.empty());
}

TEST(SyncEngineInbound, IdleOrGarbageConnectionsNeverKeepTheRealPeerOut) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    ASSERT_TRUE(primary.goOffline(backup));

    // An idle connection waits aside (it has the machine's nonce) and the link stays lost...
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, backup.port());
    ASSERT_TRUE(waitUntil([&] { return idle.bytesAvailable() >= SyncCrypto::kNonceBytes; }));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::lost);
    // ...the real Primary comes past it, and once the link is up the idle one is closed.
    primary.enable();
    ASSERT_TRUE(waitUntil([&] { return bothConnected(primary, backup); }));
    ASSERT_TRUE(waitUntil([&] { return idle.state() == QAbstractSocket::UnconnectedState; }));

    // While the real link runs, a new connection is turned away at once.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, backup.port());
    ASSERT_TRUE(waitUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::connected);

    // Garbage ends its own connection; an idle one alone is closed after five seconds.
    ASSERT_TRUE(primary.goOffline(backup));
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, backup.port());
    ASSERT_TRUE(garbage.waitForConnected(5000));
    garbage.write(QByteArray(200, '\xff'));
    ASSERT_TRUE(waitUntil([&] { return garbage.state() == QAbstractSocket::UnconnectedState; }));
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, backup.port());
    ASSERT_TRUE(waitUntil([&] { return silent.bytesAvailable() >= SyncCrypto::kNonceBytes; }));
    backup.advance(4900ms);
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
    backup.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::lost);
    EXPECT_TRUE(backup.engine.pairing().has_value());
}

TEST(SyncEngineInbound, AtMostFourSilentConnectionsWaitFromOneAddressTheOldestGivingWay) {
    SyncMachine backup(QStringLiteral("Stage Right"));
    pairedBackupAlone(backup);
    // One from elsewhere first: the bound is each address's own.
    SilentCrowd elsewhere(backup.port(), 1, SilentCrowd::Mode::hold, QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(waitUntil([&] { return elsewhere.socket(0).bytesAvailable() >= SyncCrypto::kNonceBytes; }));
    // One at a time, so that the order they are taken in is the order they were opened in.
    std::vector<std::unique_ptr<SilentCrowd>> crowd;
    for (int nth = 0; nth < 10; ++nth) {
        crowd.push_back(std::make_unique<SilentCrowd>(backup.port(), 1, SilentCrowd::Mode::hold));
        ASSERT_TRUE(waitUntil([&] { return crowd.back()->socket(0).bytesAvailable() >= SyncCrypto::kNonceBytes; }));
    }
    const auto closed = [&](std::size_t nth) {
        return crowd[nth]->socket(0).state() == QAbstractSocket::UnconnectedState;
    };
    ASSERT_TRUE(waitUntil([&] { return closed(0) && closed(1) && closed(2) && closed(3) && closed(4) && closed(5); }));
    test::settle();
    for (std::size_t nth = 6; nth < crowd.size(); ++nth) EXPECT_FALSE(closed(nth)) << "connection " << nth;
    EXPECT_EQ(elsewhere.socket(0).state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::lost);
}

TEST(SyncEngineInbound, ConnectionsChurningFromAnotherAddressNeverDisplaceThePrimary) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    ASSERT_TRUE(primary.goOffline(backup));

    SilentCrowd crowd(backup.port(), 16, SilentCrowd::Mode::churn);
    ASSERT_TRUE(waitUntil([&] { return crowd.dials() > 200; }));
    primary.enable();
    ASSERT_TRUE(connectThroughCrowd(primary, backup, crowd, 20s));
    // The churn goes on against a link that is up: turned away, it changes nothing.
    const int dialsBefore = crowd.dials();
    ASSERT_TRUE(waitUntil([&] { return crowd.dials() > dialsBefore + 200; }));
    EXPECT_TRUE(bothConnected(primary, backup));
}

TEST(SyncEngineInbound, IdleConnectionsNeitherHoldBackThePrimarysRedialsNorItsNoticeOfTheLoss) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"), test::freeTcpPort());
    primary.pairWith(backup);
    ASSERT_TRUE(backup.goOffline(primary));

    SilentCrowd crowd(primary.port(), 14, SilentCrowd::Mode::hold);
    // The loss grace ends on time with its notice, whatever waits at the Primary's door.
    for (auto spent = 0ms; spent < 10500ms; spent += 250ms) {
        test::advanceBoth(primary, backup, 250ms);
        crowd.refill();
    }
    EXPECT_TRUE(waitUntil([&] { return primary.engine.lostNotice().has_value(); }));
    // The Backup returns on its port; the next redial of the back-off (at most 8 s) finds it.
    backup.enable();
    EXPECT_TRUE(connectThroughCrowd(primary, backup, crowd, 9s));
}

TEST(SyncEngineInbound, ABackupTakesThePrimarysDelayOnlyWithinTheSettingsRange) {
    SyncMachine backup(QStringLiteral("Stage Right"));
    const QByteArray secret = pairedBackupAlone(backup);
    WirePeer primary(backup.port(), secret);
    primary.send({helloFrom(QStringLiteral("Stage Left"), SyncRole::primary)});
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connected; }));
    struct Case {
        double sent;
        double taken;
    };
    // Each differs from the one before, so that each is seen to arrive.
    const Case cases[] = {{1e9, 30}, {12.5, 12.5}, {-5, 0}, {30.5, 30}, {0.25, 0.25}};
    for (const Case& c : cases) {
        SyncMessage::Heartbeat heartbeat;
        heartbeat.behindSec = c.sent;
        primary.send({heartbeat});
        EXPECT_TRUE(waitUntil([&] { return backup.backupDelaySec == c.taken; }))
            << c.sent << " was taken as " << backup.backupDelaySec;
    }
}

TEST(SyncEngineInbound, MessagesTheLinkDoesNotHandleGoToTheOwnerInOrder) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    SyncMessage::ProjectAck ack;
    ack.rev = 7;
    primary.engine.send({ack});
    primary.engine.send({SyncMessage::CheckUpdates{}});
    primary.engine.send({SyncMessage::PairConfirm{QStringLiteral("00")}});
    ASSERT_TRUE(waitUntil([&] { return backup.delivered.size() == 3; }));
    EXPECT_EQ(std::get<SyncMessage::ProjectAck>(backup.delivered[0].payload).rev, 7);
    EXPECT_TRUE(std::holds_alternative<SyncMessage::CheckUpdates>(backup.delivered[1].payload));
    // An authenticated pairing message is the owner's too; it never restarts a pairing.
    EXPECT_TRUE(std::holds_alternative<SyncMessage::PairConfirm>(backup.delivered[2].payload));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::connected);
    // Heartbeats and hellos are the link's own.
    test::advanceBoth(primary, backup, 1s);
    EXPECT_EQ(backup.delivered.size(), 3u);
}

}  // namespace
}  // namespace orvelo
