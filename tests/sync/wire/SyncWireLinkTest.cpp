// Two SyncWires, each on a link thread of its own, over one loopback connection.

#include "LoopbackPair.h"
#include "TestMessages.h"
#include "WireEnd.h"

#include <gtest/gtest.h>

namespace orvelo::test {
namespace {

const QByteArray kLinkSecret = QByteArray::fromHex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QStringList expectedMessages(int first, int last, bool authenticated) {
    QStringList events;
    for (int marker = first; marker <= last; ++marker) {
        events << QStringLiteral("message %1").arg(marker) +
                      (authenticated ? QStringLiteral(" authenticated") : QString());
    }
    return events;
}

TEST(SyncWireLink, MessagesCrossBothWaysInOrderUnsealedThenSealedOncePaired) {
    const auto [dialerSocket, listenerSocket] = loopbackTcpPair();
    WireEnd dialer(dialerSocket);
    WireEnd listener(listenerSocket);
    // The responder takes the secret when the confirmation (100) arrives and answers sealed.
    listener.setHook([](WireEnd::Link& link, const QString& event) {
        if (event != u"message 100") return;
        link.wire->setSecret(kLinkSecret);
        for (int marker = 1100; marker <= 1120; ++marker) link.wire->send(markerMessage(marker));
    });
    dialer.start();
    listener.start();
    for (int marker = 1; marker <= 99; ++marker) {
        dialer.send(markerMessage(marker));
        listener.send(markerMessage(1000 + marker));
    }
    ASSERT_EQ(dialer.waitForEvents(99), expectedMessages(1001, 1099, false));
    // The initiator sends its confirmation, takes the secret at once and goes on sealed: the
    // responder reads the first sealed frames with the confirmation.
    dialer.onLinkThread([](WireEnd::Link& link) {
        link.wire->send(markerMessage(100));
        link.wire->setSecret(kLinkSecret);
        for (int marker = 101; marker <= 150; ++marker) link.wire->send(markerMessage(marker));
    });
    EXPECT_EQ(listener.waitForEvents(150), expectedMessages(1, 100, false) + expectedMessages(101, 150, true));
    EXPECT_EQ(dialer.waitForEvents(120), expectedMessages(1001, 1099, false) + expectedMessages(1100, 1120, true));
}

// Both ends of a sealed link started over loopback, the first message across.
class SealedSyncWireLink : public ::testing::Test {
protected:
    void SetUp() override {
        dialer.start();
        listener.start();
        dialer.send(markerMessage(1));
        ASSERT_EQ(listener.waitForEvents(1), expectedMessages(1, 1, true));
    }

    const std::pair<qintptr, qintptr> sockets = loopbackTcpPair();
    WireEnd dialer{sockets.first, kLinkSecret};
    WireEnd listener{sockets.second, kLinkSecret};
};

// More frames than the send backlog's bound, sent in one pass of the link thread's event
// loop, to a peer that reads: they wait only for that loop, not for the peer.
TEST_F(SealedSyncWireLink, ABurstLargerThanTheBacklogReachesAPeerThatReads) {
    dialer.onLinkThread([](WireEnd::Link& link) {
        for (int marker = 2; marker <= 200; ++marker) link.wire->send(markerMessage(marker));
    });
    EXPECT_EQ(listener.waitForEvents(200), expectedMessages(1, 200, true));
    EXPECT_EQ(dialer.events(), QStringList());
}

TEST_F(SealedSyncWireLink, ThePeerHearsTheOwnerCloseTheConnection) {
    dialer.onLinkThread([](WireEnd::Link& link) { link.socket->disconnectFromHost(); });
    EXPECT_EQ(listener.waitForEvents(2), QStringList({"message 1 authenticated", "closed: peer closed"}));
    // The side that closed hears nothing of its own doing.
    EXPECT_EQ(dialer.events(), QStringList());
}

}  // namespace
}  // namespace orvelo::test
