// What a machine does with the connections that reach it: hellos it refuses, frames that may
// not arrive unauthenticated, idle and garbage connections that must never keep the real
// peer out, and the messages it hands on to its owner.

#include "SyncMachine.h"
#include "log/Log.h"
#include "sync/crypto/HexText.h"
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
                                       SyncMessage{SyncMessage::FrameMark{1200, 0, 25, false, 1, true}}}) {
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

    // An idle connection holds the slot...
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, backup.port());
    ASSERT_TRUE(idle.waitForConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connecting; }));
    // ...until the real Primary comes: it takes the place of the connection that never spoke.
    primary.enable();
    ASSERT_TRUE(waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    }));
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
    ASSERT_TRUE(silent.waitForConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connecting; }));
    backup.advance(4900ms);
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
    backup.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::searching);
    EXPECT_TRUE(backup.engine.pairing().has_value());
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
