// A peer that stops reading costs a bounded number of frames, then is declared dead.

#include "CraftedFrames.h"
#include "LoopbackPair.h"
#include "RawPeer.h"
#include "WireEnd.h"
#include "log/Log.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

namespace orvelo::test {
namespace {

const QByteArray kBacklogSecret =
    QByteArray::fromHex("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
const std::string kBacklogLine = "[SYNC-WIRE] send backlog hit 64 — peer not draining, declaring link dead";

TEST(SyncWireBacklog, TheSixtyFifthFrameIsDroppedAndReportedOnceThenRoomComesBack) {
    log::Recorder recorder;
    const auto [dialer, accepted] = loopbackTcpPair();
    WireEnd end(dialer, kBacklogSecret);
    RawPeer raw(accepted);
    end.start();
    raw.wireNonce();
    // Without the peer's nonce nothing can be sealed: every frame waits.
    end.onLinkThread([](WireEnd::Link& link) {
        for (int marker = 1; marker <= 64; ++marker) link.wire->send(markerMessage(marker));
    });
    EXPECT_EQ(end.events(), QStringList());
    end.send(markerMessage(65));
    EXPECT_EQ(end.events(), QStringList({"closed: peer stopped reading (send backlog)"}));
    end.send(markerMessage(66));
    EXPECT_EQ(end.events(), QStringList({"closed: peer stopped reading (send backlog)"}));
    EXPECT_EQ(recorder.linesTagged("[SYNC-WIRE]"), std::vector<std::string>{kBacklogLine});

    // The peer speaks at last: the 64 held frames go out, and once they left, a new one does,
    // its seq counting the two dropped.
    const SyncCrypto::ConnectionKeys keys = raw.introduce(kBacklogSecret);
    for (quint64 seq = 1; seq <= 64; ++seq) {
        const std::optional<SyncFrame> frame = raw.readFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->seq, seq);
        EXPECT_EQ(frame->opened(keys.receiveKey), markerBody(qint64(seq)));
    }
    end.send(markerMessage(67));
    const std::optional<SyncFrame> frame = raw.readFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->seq, 67u);
    EXPECT_EQ(frame->opened(keys.receiveKey), markerBody(67));
    EXPECT_EQ(end.events(), QStringList({"closed: peer stopped reading (send backlog)"}));
    EXPECT_EQ(recorder.linesTagged("[SYNC-WIRE]").size(), 1u);
}

TEST(SyncWireBacklog, APeerThatStopsReadingCostsAtMostTheBacklog) {
    const auto [dialer, accepted] = loopbackTcpPair();
    // Small kernel buffers, so that the socket's own buffer soon holds what is sent.
    const int small = 8192;
    ::setsockopt(int(dialer), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(int(accepted), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    WireEnd end(dialer);
    RawPeer raw(accepted);  // never reads
    end.start();

    SyncMessage::ProjectPush push;
    push.rev = 1;
    push.projectName = QStringLiteral("Show");
    push.json = "{\"rows\":\"" + QByteArray(60'000, 'r') + "\"}";
    const SyncMessage message{push};
    const qint64 frameBytes =
        SyncFrame::kLengthFieldBytes + SyncFrame::kLengthOverhead + encodeSyncMessage(message).value().size();
    qint64 mostBuffered = 0;
    // 400 frames would hold some 24 MB unsent without the bound.
    for (int sent = 0; sent < 400; ++sent) {
        end.onLinkThread([&](WireEnd::Link& link) {
            link.wire->send(message);
            mostBuffered = std::max(mostBuffered, link.socket->bytesToWrite());
        });
    }
    EXPECT_EQ(end.events(), QStringList({"closed: peer stopped reading (send backlog)"}));
    // The nonce may still wait with them.
    EXPECT_LE(mostBuffered, SyncCrypto::kNonceBytes + SyncWire::kBacklogLimit * frameBytes);
}

}  // namespace
}  // namespace orvelo::test
