/*
 * Derives the two direction keys of a connection from a shared secret and both nonces, then seals
 * frames with one side's send key and opens them with the other side's receive key. Alice and Bob
 * stand for the two ends and differ only in the order in which they pass the nonces. The tables
 * then change one input at a time and expect a refusal: empty keys from the derivation, an empty
 * result and tag from sealing, no value from opening. The constants are shared by the tests and
 * must keep their lengths, since several cases cut or extend them by exactly one byte.
 */
#include "CryptoTestBytes.h"
#include "sync/crypto/SyncCrypto.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

const QByteArray kSecret = test::bytesFromHex("8f2b21decc6e32514c08811035fcbea34fa5b98e43f691ceab461ace8d15ac9a");
// The two nonces must differ, because connectionKeys refuses a pair of equal ones.
const QByteArray kAliceNonce(SyncCrypto::kNonceBytes, '\x11');
const QByteArray kBobNonce(SyncCrypto::kNonceBytes, '\x22');
// The 12 header bytes of a frame: its length and sequence number.
const QByteArray kHeader = test::bytesFromHex("0000002d0000000000000007");
const QByteArray kBody = R"({"heartbeat":{"_0":{"sentNs":123456789}}})";

// Bob passes the same nonces the other way round, each side naming its own first. That order alone
// decides which key sends and which receives, so swapping the arguments on one side would break
// the match.
TEST(SyncCryptoConnectionKeys, EachSidesSendKeyIsTheOthersReceiveKey) {
    const SyncCrypto::ConnectionKeys alice = SyncCrypto::connectionKeys(kSecret, kAliceNonce, kBobNonce);
    const SyncCrypto::ConnectionKeys bob = SyncCrypto::connectionKeys(kSecret, kBobNonce, kAliceNonce);
    ASSERT_TRUE(alice.isUsable());
    EXPECT_EQ(alice.sendKey.size(), SyncCrypto::kKeyBytes);
    EXPECT_EQ(alice.receiveKey.size(), SyncCrypto::kKeyBytes);
    EXPECT_EQ(alice.sendKey, bob.receiveKey);
    EXPECT_EQ(alice.receiveKey, bob.sendKey);
    // One key for both directions would let a frame be reflected to its sender and open there.
    EXPECT_NE(alice.sendKey, alice.receiveKey);
    EXPECT_NE(alice.sendKey, kSecret);
}

// Changes one input at a time against the first derivation: our own nonce in one case, the secret
// in the other. Both direction keys have to change each time, not just one.
TEST(SyncCryptoConnectionKeys, DifferForEveryConnectionAndSecret) {
    const SyncCrypto::ConnectionKeys first = SyncCrypto::connectionKeys(kSecret, kAliceNonce, kBobNonce);
    // A peer replaying its old nonce still meets our fresh one.
    const SyncCrypto::ConnectionKeys replayedPeerNonce =
        SyncCrypto::connectionKeys(kSecret, SyncCrypto::randomNonce(), kBobNonce);
    const SyncCrypto::ConnectionKeys otherSecret =
        SyncCrypto::connectionKeys(QByteArray(32, '\x01'), kAliceNonce, kBobNonce);
    for (const SyncCrypto::ConnectionKeys& other : {replayedPeerNonce, otherSecret}) {
        ASSERT_TRUE(other.isUsable());
        EXPECT_NE(other.sendKey, first.sendKey);
        EXPECT_NE(other.receiveKey, first.receiveKey);
    }
}

// With equal nonces, swapping them changes nothing, so both directions would come out with the
// same key. The other cases keep the nonces different and spoil one length: 31 or 33 bytes instead
// of 32, or none at all.
TEST(SyncCryptoConnectionKeys, RefusesNoncesThatWouldMakeTheDirectionsShareAKey) {
    struct Case {
        const char* name;
        QByteArray secret, ownNonce, peerNonce;
    };
    const std::vector<Case> cases{
        {"peer echoes our nonce", kSecret, kAliceNonce, kAliceNonce},
        {"no secret", QByteArray(), kAliceNonce, kBobNonce},
        {"own nonce cut short", kSecret, kAliceNonce.left(31), kBobNonce},
        {"peer nonce cut short", kSecret, kAliceNonce, kBobNonce.left(31)},
        {"peer nonce too long", kSecret, kAliceNonce, kBobNonce + '\x22'},
        {"peer nonce empty", kSecret, kAliceNonce, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncCrypto::ConnectionKeys keys = SyncCrypto::connectionKeys(c.secret, c.ownNonce, c.peerNonce);
        EXPECT_FALSE(keys.isUsable());
        // A refusal must leave both keys empty, so that a caller who skips isUsable has no
        // half-made key to seal with.
        EXPECT_TRUE(keys.sendKey.isEmpty());
        EXPECT_TRUE(keys.receiveKey.isEmpty());
    }
}

TEST(SyncCryptoRandomNonce, IsFreshEachTime) {
    const QByteArray first = SyncCrypto::randomNonce();
    EXPECT_EQ(first.size(), SyncCrypto::kNonceBytes);
    EXPECT_NE(first, SyncCrypto::randomNonce());
}

// Seals as Alice and opens as Bob, so each case also relies on the two sides' keys matching.
TEST(SyncCryptoSeal, OpensUnderThePeersReceiveKeyForEverySizeAndSequence) {
    const SyncCrypto::ConnectionKeys alice = SyncCrypto::connectionKeys(kSecret, kAliceNonce, kBobNonce);
    const SyncCrypto::ConnectionKeys bob = SyncCrypto::connectionKeys(kSecret, kBobNonce, kAliceNonce);
    struct Case {
        const char* name;
        quint64 seq;
        QByteArray aad, plain;
    };
    // The sizes run from nothing over 65 bytes, one past a 64-byte block, to 3 MiB and 7 bytes,
    // which ends off a block boundary. Sequence number 258 needs two bytes, and the largest
    // quint64 fills all eight.
    const std::vector<Case> cases{
        {"heartbeat", 1, kHeader, kBody},
        {"empty body", 258, kHeader, QByteArray()},
        {"no aad", 2, QByteArray(), kBody},
        {"one byte past a block", 3, kHeader, QByteArray(65, 'x')},
        {"large push", 4, kHeader, QByteArray(3 * 1024 * 1024 + 7, '\x5a')},
        {"last sequence number", std::numeric_limits<quint64>::max(), kHeader, kBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray tag;
        const QByteArray sealed = SyncCrypto::seal(alice.sendKey, c.seq, c.aad, c.plain, tag);
        EXPECT_EQ(tag.size(), SyncCrypto::kTagBytes);
        // The sealed body is as long as the plain one; the tag travels separately through the out
        // parameter.
        EXPECT_EQ(sealed.size(), c.plain.size());
        // An empty body seals to an empty body, so only the others can be asked to differ from
        // their plain text.
        if (!c.plain.isEmpty()) {
            EXPECT_NE(sealed, c.plain);
        }
        // The opened result is an optional: for the empty body, an empty byte string passes but a
        // refusal doesn't.
        EXPECT_EQ(SyncCrypto::open(bob.receiveKey, c.seq, c.aad, sealed, tag), c.plain);
    }
}

// Every part of a sealed frame is bound by its tag: a frame changed anywhere, opened at
// another place in the sequence, or reflected back to its sender does not open.
TEST(SyncCryptoOpen, RefusesAnyChangedOrMisplacedFrame) {
    const SyncCrypto::ConnectionKeys alice = SyncCrypto::connectionKeys(kSecret, kAliceNonce, kBobNonce);
    const SyncCrypto::ConnectionKeys bob = SyncCrypto::connectionKeys(kSecret, kBobNonce, kAliceNonce);
    constexpr quint64 kSeq = 7;
    QByteArray tag;
    const QByteArray sealed = SyncCrypto::seal(alice.sendKey, kSeq, kHeader, kBody, tag);
    // The untouched frame must open first. Otherwise every refusal below could come from a bad key
    // or seal rather than from the one change under test.
    ASSERT_EQ(SyncCrypto::open(bob.receiveKey, kSeq, kHeader, sealed, tag), kBody);

    // Takes the bytes by value, so the flip lands in a copy and the original stays intact for the
    // other cases.
    const auto flipped = [](QByteArray bytes, qsizetype index) {
        bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray key;
        quint64 seq;
        QByteArray aad, sealed, tag;
    };
    // Each row departs from the good frame in one argument only. Flipping bit 0 of header byte 3
    // turns 0x2d into 0x2c. Setting bit 56 turns sequence number 7 into 0x0100000000000007, which
    // would still open if only the lower bytes were bound. The reflected row uses the key Alice
    // opens Bob's frames with, so her own frame must fail under it.
    const std::vector<Case> cases{
        {"tag's first bit", bob.receiveKey, kSeq, kHeader, sealed, flipped(tag, 0)},
        {"tag's last byte", bob.receiveKey, kSeq, kHeader, sealed, flipped(tag, tag.size() - 1)},
        {"tag cut short", bob.receiveKey, kSeq, kHeader, sealed, tag.left(15)},
        {"no tag", bob.receiveKey, kSeq, kHeader, sealed, QByteArray()},
        {"header's length", bob.receiveKey, kSeq, flipped(kHeader, 3), sealed, tag},
        {"header left out", bob.receiveKey, kSeq, QByteArray(), sealed, tag},
        {"body's first byte", bob.receiveKey, kSeq, kHeader, flipped(sealed, 0), tag},
        {"body's last byte", bob.receiveKey, kSeq, kHeader, flipped(sealed, sealed.size() - 1), tag},
        {"body cut short", bob.receiveKey, kSeq, kHeader, sealed.chopped(1), tag},
        {"body with a byte more", bob.receiveKey, kSeq, kHeader, sealed + 'x', tag},
        {"next sequence number", bob.receiveKey, kSeq + 1, kHeader, sealed, tag},
        {"sequence number's top byte", bob.receiveKey, kSeq | (quint64{1} << 56), kHeader, sealed, tag},
        {"reflected to its sender", alice.receiveKey, kSeq, kHeader, sealed, tag},
        {"the secret itself as key", kSecret, kSeq, kHeader, sealed, tag},
        {"key cut short", bob.receiveKey.left(31), kSeq, kHeader, sealed, tag},
        {"no key", QByteArray(), kSeq, kHeader, sealed, tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncCrypto::open(c.key, c.seq, c.aad, c.sealed, c.tag), std::nullopt);
    }
}

// Tries an empty key and lengths one below and one above 32.
TEST(SyncCryptoSeal, SealsNothingUnderAKeyOfTheWrongLength) {
    for (const QByteArray& key : {QByteArray(), QByteArray(31, 'k'), QByteArray(33, 'k')}) {
        SCOPED_TRACE(key.size());
        // Starts out filled, so the test sees that a refused seal clears the tag instead of
        // leaving an earlier one for the caller to send.
        QByteArray tag("left over");
        EXPECT_TRUE(SyncCrypto::seal(key, 1, kHeader, kBody, tag).isEmpty());
        EXPECT_TRUE(tag.isEmpty());
    }
}

TEST(SyncCryptoEqualInConstantTime, ComparesLengthAndEveryByte) {
    struct Case {
        const char* name;
        QByteArray a, b;
        bool equal;
    };
    // A single NUL differs from empty in length alone, so comparing byte values without the
    // lengths would call them equal. The last row differs only in the lowest bit of byte 32, 0x7f
    // against 0x7e, which a comparison that stops early or skips the end would miss.
    const std::vector<Case> cases{
        {"both empty", QByteArray(), QByteArray(), true},
        {"empty and one byte", QByteArray(), QByteArray("a"), false},
        {"one byte and empty", QByteArray("a"), QByteArray(), false},
        {"NUL and empty", QByteArray(1, '\0'), QByteArray(), false},
        {"same", QByteArray("abc"), QByteArray("abc"), true},
        {"first byte differs", QByteArray("abc"), QByteArray("xbc"), false},
        {"last byte differs", QByteArray("abc"), QByteArray("abd"), false},
        {"prefix", QByteArray("abc"), QByteArray("abcd"), false},
        {"same 32-byte codes", QByteArray(32, '\x7f'), QByteArray(32, '\x7f'), true},
        {"32-byte codes one bit apart", QByteArray(32, '\x7f'), QByteArray(31, '\x7f') + '\x7e', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncCrypto::equalInConstantTime(c.a, c.b), c.equal);
    }
}

}  // namespace
}  // namespace orvelo
