// A SyncWire on its link thread against a raw socket that writes crafted bytes: what the
// wire delivers and reports, and what it writes.

#include "CraftedFrames.h"
#include "LoopbackPair.h"
#include "RawPeer.h"
#include "WireEnd.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvelo::test {
namespace {

// Also keys the raw peer when the wire under test has no secret, so that a case can still seal
// frames which that wire cannot open.
const QByteArray kHostileSecret =
    QByteArray::fromHex("8f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");

using Keys = SyncCrypto::ConnectionKeys;

// A frame whose seq and marker agree, unsealed or sealed under the key (empty: unsealed).
QByteArray frame(QByteArrayView key, quint64 seq) {
    return key.isEmpty() ? plainFrame(seq, qint64(seq)) : sealedFrame(key, seq, qint64(seq));
}

// Seq 0, the first frame, a repeat, a gap, a lower one, a larger gap, a lower one, the next.
QByteArray sequenceRulesStream(QByteArrayView key) {
    QByteArray stream;
    // A seq is taken only if it is above the last one taken, counting from 0. So 0 is dropped, 1
    // taken, the second 1 dropped, 3 taken, 2 dropped, 7 taken, 5 dropped and 8 taken: the cases
    // expect messages 1, 3, 7 and 8.
    for (const quint64 seq : {0, 1, 1, 3, 2, 7, 5, 8}) stream += frame(key, seq);
    return stream;
}

// The frame itself is well formed, and sealed correctly if there is a key; only its body of x
// characters is no message. That way a case reaches the decoding step, or the length check before
// it. The length field will read bodyBytes + 24, for the seq and the tag.
QByteArray undecodableFrame(QByteArrayView key, quint64 seq, qsizetype bodyBytes) {
    const QByteArray body(bodyBytes, 'x');
    return (key.isEmpty() ? SyncFrame::unsealed(seq, body) : SyncFrame::sealed(key, seq, body)).bytes();
}

// Everything a wire holding `secret` reports of what a raw peer writes after its nonce,
// until the peer ends the stream.
QStringList eventsOfStream(const QByteArray& secret, const std::function<void(RawPeer&, const Keys&)>& write,
                           const WireEnd::Hook& hook = {}) {
    const auto [dialer, accepted] = loopbackTcpPair();
    WireEnd end(dialer, secret);
    RawPeer raw(accepted);
    // Set before start(), so that the hook is in place for the first event.
    if (hook) end.setHook(hook);
    end.start();
    // The peer sends its nonce even to a wire without a secret, and the keys then come from
    // kHostileSecret, which that wire does not hold.
    const Keys keys = raw.introduce(secret.isEmpty() ? kHostileSecret : secret);
    write(raw, keys);
    // The close must come before the wait, which looks for the end of the stream and would
    // otherwise run until its patience is spent.
    raw.close();
    end.waitUntilPeerGone();
    return end.events();
}

struct StreamCase {
    const char* name;
    // A function rather than fixed bytes, because the keys exist only once the nonces of that
    // case's connection are exchanged.
    std::function<QByteArray(const Keys&)> stream;
    QStringList events;
};

void expectEvents(const QByteArray& secret, const std::vector<StreamCase>& cases) {
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a connection of its own, so neither the last seq taken nor a raised size
        // bound carries over to the next one.
        EXPECT_EQ(eventsOfStream(secret, [&](RawPeer& raw, const Keys& keys) { raw.write(c.stream(keys)); }), c.events);
    }
}

TEST(SyncWireWithoutSecret, DeliversUnauthenticatedInOrderAndReportsEachFault) {
    // Two kinds of fault differ in what follows. After an undecodable body the wire still knows
    // where the next frame starts and reads on, so message 2 arrives. After a bad length it cannot
    // know, so nothing more is reported, not even the peer's close. The size cases sit on the edge
    // of 64 KiB: 65532 plus the 4-byte length field is exactly 65536, and 65533 is one too many. A
    // length of 24 covers only seq and tag, leaving no body.
    const std::vector<StreamCase> cases{
        {"seq rules: 0, repeats and lower ones dropped, gaps taken",
         [](const Keys&) { return sequenceRulesStream({}); },
         {"message 1", "message 3", "message 7", "message 8", "closed: peer closed"}},
        {"tag bytes are not looked at",
         [](const Keys&) {
             // A correct unsealed frame has a zero tag; this one is filled with other bytes and is
             // delivered all the same.
             return SyncFrame{1, QByteArray(16, '\xab'), markerBody(1)}.bytes();
         },
         {"message 1", "closed: peer closed"}},
        {"a one-byte body, then a good frame",
         [](const Keys&) { return undecodableFrame({}, 1, 1) + frame({}, 2); },
         {"closed: undecodable frame", "message 2", "closed: peer closed"}},
        {"a sealed frame is no message here",
         [](const Keys& keys) { return frame(keys.sendKey, 1) + frame({}, 2); },
         {"closed: undecodable frame", "message 2", "closed: peer closed"}},
        {"the largest frame before keys, then a good frame",
         [](const Keys&) { return undecodableFrame({}, 1, 65532 - 24) + frame({}, 2); },
         {"closed: undecodable frame", "message 2", "closed: peer closed"}},
        {"a frame past 64 KiB before keys",
         [](const Keys&) { return undecodableFrame({}, 1, 65533 - 24) + frame({}, 2); },
         {"closed: bad frame length 65533"}},
        {"a length below a one-byte body",
         [](const Keys&) { return lengthField(24) + frame({}, 1); },
         {"closed: bad frame length 24"}},
        {"closed inside a length field",
         [](const Keys&) { return frame({}, 1) + lengthField(100).first(2); },
         {"message 1", "closed: peer closed"}},
        {"closed right after a length field",
         [](const Keys&) { return lengthField(100); },
         {"closed: peer closed mid-frame"}},
        {"closed inside a frame",
         [](const Keys&) { return frame({}, 1) + frame({}, 2).chopped(1); },
         {"message 1", "closed: peer closed mid-frame"}},
    };
    // An empty secret is no secret.
    for (const QByteArray& noSecret : {QByteArray(), QByteArray("")}) {
        // The null and the empty but non-null array must behave alike, so the whole table runs for
        // both.
        expectEvents(noSecret, cases);
    }
}

TEST(SyncWireWithSecret, DeliversOnlyFramesSealedForItAndReportsEachFault) {
    // The keys are named from the raw peer's side: sendKey seals what the wire is to open,
    // receiveKey opens what the wire sealed. A frame that fails its MAC is reported and skipped,
    // and its seq is not counted, so the good frame 2 behind it is still delivered.
    const std::vector<StreamCase> cases{
        {"seq rules apply to sealed frames",
         [](const Keys& keys) { return sequenceRulesStream(keys.sendKey); },
         {"message 1 authenticated", "message 3 authenticated", "message 7 authenticated", "message 8 authenticated",
          "closed: peer closed"}},
        {"an unsealed frame (zero tag), then a good one",
         [](const Keys& keys) { return frame({}, 1) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a length one longer, taking the next byte into the body",
         [](const Keys& keys) {
             QByteArray longer = frame(keys.sendKey, 1);
             // Raises the big-endian length in place by one. The added x then fills the claimed
             // body exactly, so the next frame starts where the wire expects it and only the MAC
             // fails.
             qToBigEndian(qFromBigEndian<quint32>(longer.constData()) + 1, longer.data());
             return longer + "x" + frame(keys.sendKey, 2);
         },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a bit flipped in the seq",
         [](const Keys& keys) { return flipped(frame(keys.sendKey, 1), 11) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a bit flipped in the tag",
         [](const Keys& keys) { return flipped(frame(keys.sendKey, 1), 20) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a bit flipped in the body",
         [](const Keys& keys) { return flipped(frame(keys.sendKey, 1), 30) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"sealed under the other direction's key",
         [](const Keys& keys) { return frame(keys.receiveKey, 1) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a replayed frame with a seq already seen fails nothing, delivers nothing",
         [](const Keys& keys) { return frame(keys.sendKey, 1) + frame(keys.sendKey, 1) + frame(keys.sendKey, 2); },
         {"message 1 authenticated", "message 2 authenticated", "closed: peer closed"}},
        {"the seq is checked only once the frame opened",
         [](const Keys& keys) { return frame({}, 5) + frame(keys.sendKey, 2); },
         {"closed: bad frame MAC", "message 2 authenticated", "closed: peer closed"}},
        {"a sealed one-byte body",
         [](const Keys& keys) { return undecodableFrame(keys.sendKey, 1, 1) + frame(keys.sendKey, 2); },
         {"closed: undecodable frame", "message 2 authenticated", "closed: peer closed"}},
        // Keys alone prove nothing: anyone may send a nonce. The peer proves the secret with
        // its first frame that opens, and only then may frames be large.
        {"past 64 KiB before a frame opened",
         [](const Keys& keys) { return undecodableFrame(keys.sendKey, 1, 65533 - 24) + frame(keys.sendKey, 2); },
         {"closed: bad frame length 65533"}},
        {"a frame that does not open keeps the bound",
         [](const Keys& keys) {
             // Byte 20 lies in the tag, so the first frame fails to open. Had it raised the bound
             // anyway, the second would be reported as undecodable instead of as a bad length.
             return flipped(frame(keys.sendKey, 1), 20) + undecodableFrame(keys.sendKey, 2, 65533 - 24);
         },
         {"closed: bad frame MAC", "closed: bad frame length 65533"}},
        {"past 64 KiB once a frame opened",
         [](const Keys& keys) {
             // Frame 1 opens and lifts the bound, so the second frame's length of 100024 is
             // accepted and its body gets as far as decoding.
             return frame(keys.sendKey, 1) + undecodableFrame(keys.sendKey, 2, 100'000) + frame(keys.sendKey, 3);
         },
         {"message 1 authenticated", "closed: undecodable frame", "message 3 authenticated", "closed: peer closed"}},
        {"the largest frame",
         [](const Keys& keys) {
             // Taking off 24 for seq and tag makes the length field equal kLargestLength, 8388607.
             // The next case announces one more and needs no body, since the length alone is
             // refused.
             return frame(keys.sendKey, 1) + undecodableFrame(keys.sendKey, 2, SyncFrame::kLargestLength - 24) +
                    frame(keys.sendKey, 3);
         },
         {"message 1 authenticated", "closed: undecodable frame", "message 3 authenticated", "closed: peer closed"}},
        {"one byte past the largest frame",
         [](const Keys& keys) { return frame(keys.sendKey, 1) + lengthField(SyncFrame::kLargestLength + 1); },
         {"message 1 authenticated", "closed: bad frame length 8388608"}},
    };
    expectEvents(kHostileSecret, cases);
}

TEST(SyncWireWithSecret, RefusesItsOwnFrameSentBack) {
    const auto [dialer, accepted] = loopbackTcpPair();
    WireEnd end(dialer, kHostileSecret);
    RawPeer raw(accepted);
    end.start();
    raw.introduce(kHostileSecret);
    // The wire has to seal this one itself, so that the frame sent back carries a genuine tag
    // under the connection's own keys. It fails because each direction has its own key: the wire
    // opens with the peer's sendKey, not with the key it sealed with.
    end.send(markerMessage(5));
    const std::optional<SyncFrame> captured = raw.readFrame();
    ASSERT_TRUE(captured);
    raw.writeFrame(*captured);
    raw.close();
    end.waitUntilPeerGone();
    EXPECT_EQ(end.events(), QStringList({"closed: bad frame MAC", "closed: peer closed"}));
}

TEST(SyncWireWithSecret, RefusesAFrameFromAnEarlierConnection) {
    // Held the same over both connections, so that the wire's nonce is the only input to the keys
    // that changes.
    const QByteArray peerNonce(32, '\x33');
    QByteArray captured;
    {
        const auto [dialer, accepted] = loopbackTcpPair();
        WireEnd end(dialer, kHostileSecret);
        RawPeer raw(accepted);
        end.start();
        captured = frame(raw.introduce(kHostileSecret, peerNonce).sendKey, 1);
        raw.write(captured);
        // Shows that the captured frame was good on its own connection; without this, the refusal
        // below could come from a badly made frame.
        ASSERT_EQ(end.waitForEvents(1), QStringList({"message 1 authenticated"}));
    }
    // The same peer nonce again; the wire's own nonce is fresh, and so are the keys.
    const QStringList events = [&] {
        const auto [dialer, accepted] = loopbackTcpPair();
        WireEnd end(dialer, kHostileSecret);
        RawPeer raw(accepted);
        end.start();
        raw.introduce(kHostileSecret, peerNonce);
        raw.write(captured);
        raw.close();
        end.waitUntilPeerGone();
        return end.events();
    }();
    EXPECT_EQ(events, QStringList({"closed: bad frame MAC", "closed: peer closed"}));
}

TEST(SyncWireWithSecret, RefusesAPeerThatEchoesItsNonce) {
    const auto [dialer, accepted] = loopbackTcpPair();
    WireEnd end(dialer, kHostileSecret);
    RawPeer raw(accepted);
    end.start();
    // Both nonces are now the same, and the wire refuses to derive keys from them. The frame
    // written next brings no event, so the link is over at that point.
    const QByteArray echoed = raw.wireNonce();
    raw.write(echoed);
    raw.write(frame({}, 1));
    raw.close();
    end.waitUntilPeerGone();
    EXPECT_EQ(end.events(), QStringList({"closed: could not derive connection keys from the nonces"}));
}

TEST(SyncWireOwner, ASecretSetWhileAMessageIsHandledOpensTheFrameAlreadyBuffered) {
    // As pairing completes: the confirmation arrives unsealed and the peer's next frame,
    // already in the same read, is sealed.
    const QStringList events = eventsOfStream(
        {}, [](RawPeer& raw, const Keys& keys) { raw.write(frame({}, 1) + frame(keys.sendKey, 2)); },
        [](WireEnd::Link& link, const QString& event) {
            // The hook runs inside the wire's own message callback, so the secret must take effect
            // before the wire turns to frame 2. Both frames go out in one write to make it likely
            // that frame 2 is already buffered by then.
            if (event == u"message 1") link.wire->setSecret(kHostileSecret);
        });
    EXPECT_EQ(events, QStringList({"message 1", "message 2 authenticated", "closed: peer closed"}));
}

TEST(SyncWireOwner, NothingIsDeliveredAfterTheOwnerClosedTheSocket) {
    const QStringList events = eventsOfStream(
        kHostileSecret,
        [](RawPeer& raw, const Keys& keys) {
            // The unsealed frame provokes the MAC report during which the hook aborts the socket.
            // The two good frames behind it would be delivered if the wire went on through its
            // buffer.
            raw.write(frame({}, 1) + frame(keys.sendKey, 2) + frame(keys.sendKey, 3));
        },
        [](WireEnd::Link& link, const QString& event) {
            if (event == u"closed: bad frame MAC") link.socket->abort();
        });
    EXPECT_EQ(events, QStringList({"closed: bad frame MAC"}));
}

TEST(SyncWireOwner, NothingIsCalledAfterTheOwnerDroppedTheWire) {
    // Message 2 and the bad length 3 would each cause an event if the wire went on after its
    // callback. The hook deletes the wire inside that callback, so it must not touch its own
    // members once the call returns.
    const QStringList events = eventsOfStream(
        {}, [](RawPeer& raw, const Keys&) { raw.write(frame({}, 1) + frame({}, 2) + lengthField(3)); },
        [](WireEnd::Link& link, const QString& event) {
            if (event == u"message 1") link.dropWire();
        });
    EXPECT_EQ(events, QStringList({"message 1"}));
}

TEST(SyncWireSending, FramesCarryTheSeqFromOneAndAreSealedOnlyWithASecret) {
    for (const QByteArray& secret : {QByteArray(), kHostileSecret}) {
        SCOPED_TRACE(secret.isEmpty() ? "without a secret" : "with a secret");
        const auto [dialer, accepted] = loopbackTcpPair();
        WireEnd end(dialer, secret);
        RawPeer raw(accepted);
        end.start();
        // With a secret the first two wait for the peer's nonce.
        end.send(markerMessage(1));
        // Sent before introduce(), so the sealed run covers frames that were held back, and
        // message 3 one sent after the peer's nonce went out. The seq must run from 1 to 3 across
        // both.
        end.send(markerMessage(2));
        const Keys keys = raw.introduce(secret.isEmpty() ? kHostileSecret : secret);
        end.send(markerMessage(3));
        for (quint64 seq = 1; seq <= 3; ++seq) {
            const std::optional<SyncFrame> sent = raw.readFrame();
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->seq, seq);
            if (secret.isEmpty()) {
                EXPECT_EQ(sent->tag, QByteArray(16, '\0'));
                EXPECT_EQ(sent->body, markerBody(qint64(seq)));
            } else {
                // Opening with the peer's receiveKey proves both that the frame was sealed and
                // that the key for the right direction was used.
                EXPECT_EQ(sent->opened(keys.receiveKey), markerBody(qint64(seq)));
            }
        }
    }
}

}  // namespace
}  // namespace orvelo::test
