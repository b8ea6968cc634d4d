/*
 * Exercises the X25519 key agreement and the pairing built on it. Published vectors fix the exact
 * results of agree, which also yields a public key when given the base point as the peer's key.
 * Malformed and low-order keys must give no value, and fresh key pairs must be consistent with
 * agree. The last test chains the steps in the order a pairing needs them: generate, agree, derive
 * the secret, then compare confirm codes.
 */
#include "CryptoTestBytes.h"
#include "sync/crypto/SyncCrypto.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::kBasePoint;

// RFC 7748, section 6.1.
const QByteArray kAlicePrivate = test::bytesFromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
// The published public keys serve twice below: as the expected product with the base point, and as
// the peer's key when the shared value is reckoned.
const QByteArray kAlicePublic = test::bytesFromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const QByteArray kBobPrivate = test::bytesFromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const QByteArray kBobPublic = test::bytesFromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
const QByteArray kAliceBobShared =
    test::bytesFromHex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

TEST(SyncCryptoAgree, MatchesTheRfcVectors) {
    struct Case {
        const char* name;
        QByteArray privateKey, peerPublicKey, expected;
    };
    // The last two rows reach one shared value from opposite sides, each with its own private key
    // and the other's public key.
    const std::vector<Case> cases{
        {"5.2 first", test::bytesFromHex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
         test::bytesFromHex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"),
         test::bytesFromHex("c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552")},
        // The peer key's top bit is set and must be ignored.
        {"5.2 second", test::bytesFromHex("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d"),
         test::bytesFromHex("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"),
         test::bytesFromHex("95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957")},
        {"6.1 Alice's public key", kAlicePrivate, kBasePoint, kAlicePublic},
        {"6.1 Bob's public key", kBobPrivate, kBasePoint, kBobPublic},
        {"6.1 Alice with Bob's key", kAlicePrivate, kBobPublic, kAliceBobShared},
        {"6.1 Bob with Alice's key", kBobPrivate, kAlicePublic, kAliceBobShared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncCrypto::agree(c.privateKey, c.peerPublicKey), c.expected);
    }
}

// A hostile peer must not be able to force a shared secret it knows: a key of the wrong
// length, or a point of small order whose product is zero whatever our private key.
TEST(SyncCryptoAgree, RefusesMalformedAndLowOrderKeys) {
    // Only the key pair varies, since every row expects the same refusal.
    struct Case {
        const char* name;
        QByteArray privateKey, peerPublicKey;
    };
    // X25519 clamps private keys to multiples of 8, so a point whose order divides 8 always gives
    // zero, here with any private key. The rows p and p + 1 are unreduced spellings of 0 and 1,
    // which a comparison against the plain bytes of those two would miss. The 33-byte rows append
    // one NUL, so a key that is merely too long must be refused even when its first 32 bytes are
    // good.
    const std::vector<Case> cases{
        {"private key of 31 bytes", kAlicePrivate.left(31), kBobPublic},
        {"private key of 33 bytes", kAlicePrivate + '\0', kBobPublic},
        {"empty private key", QByteArray(), kBobPublic},
        {"public key of 31 bytes", kAlicePrivate, kBobPublic.left(31)},
        {"public key of 33 bytes", kAlicePrivate, kBobPublic + '\0'},
        {"empty public key", kAlicePrivate, QByteArray()},
        {"zero", kAlicePrivate, QByteArray(32, '\0')},
        {"one", kAlicePrivate, test::bytesFromHex("0100000000000000000000000000000000000000000000000000000000000000")},
        {"point of order 8", kAlicePrivate,
         test::bytesFromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800")},
        {"point of order 8 with the ignored top bit set", kAlicePrivate,
         test::bytesFromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b880")},
        {"other point of order 8", kAlicePrivate,
         test::bytesFromHex("5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157")},
        {"p - 1", kAlicePrivate,
         test::bytesFromHex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")},
        {"p", kAlicePrivate, test::bytesFromHex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")},
        {"p + 1", kAlicePrivate,
         test::bytesFromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No value at all is expected, not 32 zero bytes, so a caller can't go on to derive a
        // secret from a known product.
        EXPECT_EQ(SyncCrypto::agree(c.privateKey, c.peerPublicKey), std::nullopt);
    }
}

// Two pairs are made so that a generator returning a fixed key would show.
TEST(SyncCryptoGenerateKeyPair, GivesFreshConsistentRawKeys) {
    const SyncCrypto::KeyPair first = SyncCrypto::generateKeyPair();
    const SyncCrypto::KeyPair second = SyncCrypto::generateKeyPair();
    ASSERT_EQ(first.privateKey.size(), SyncCrypto::kKeyBytes);
    ASSERT_EQ(first.publicKey.size(), SyncCrypto::kKeyBytes);
    EXPECT_NE(first.privateKey, second.privateKey);
    // Reckoning the public key again from the private one shows that the two halves belong
    // together and are raw keys in the form agree takes.
    EXPECT_EQ(SyncCrypto::agree(first.privateKey, kBasePoint), first.publicKey);
    EXPECT_EQ(SyncCrypto::agree(second.privateKey, kBasePoint), second.publicKey);
}

// The pairing exchange as both machines run it: each agrees with the other's public key,
// derives the link secret and checks the other's confirm code, the initiator's key first.
TEST(SyncCryptoPairing, BothSidesReachOneSecretAndConfirmOnlyInTheInitiatorsOrder) {
    const SyncCrypto::KeyPair initiator = SyncCrypto::generateKeyPair();
    const SyncCrypto::KeyPair responder = SyncCrypto::generateKeyPair();
    // Each side puts in its own private key and the other's public key; the private keys are never
    // exchanged.
    const std::optional<QByteArray> initiatorShared = SyncCrypto::agree(initiator.privateKey, responder.publicKey);
    const std::optional<QByteArray> responderShared = SyncCrypto::agree(responder.privateKey, initiator.publicKey);
    // Both results are dereferenced below, which needs a value in each.
    ASSERT_TRUE(initiatorShared && responderShared);

    const QByteArray initiatorSecret = SyncCrypto::deriveSecret(*initiatorShared);
    const QByteArray responderSecret = SyncCrypto::deriveSecret(*responderShared);
    EXPECT_EQ(initiatorSecret.size(), SyncCrypto::kKeyBytes);
    EXPECT_EQ(initiatorSecret, responderSecret);
    // The link secret must be derived from the agreed value, not be that value itself.
    EXPECT_NE(initiatorSecret, *initiatorShared);

    // Both public keys go into the code along with the secret, the initiator's first whichever
    // side reckons it.
    const QByteArray sent = SyncCrypto::confirmMAC(initiatorSecret, initiator.publicKey, responder.publicKey);
    EXPECT_EQ(sent.size(), 32);
    EXPECT_TRUE(SyncCrypto::equalInConstantTime(
        sent, SyncCrypto::confirmMAC(responderSecret, initiator.publicKey, responder.publicKey)));
    // Same secret and same two keys, only their order swapped: the code must change, so a side
    // that mixes up the roles fails to confirm.
    EXPECT_FALSE(SyncCrypto::equalInConstantTime(
        sent, SyncCrypto::confirmMAC(responderSecret, responder.publicKey, initiator.publicKey)));
    // Here the keys and their order are right and only the secret differs, which shows that the
    // code depends on the secret as well.
    EXPECT_FALSE(SyncCrypto::equalInConstantTime(
        sent, SyncCrypto::confirmMAC(QByteArray(32, '\x01'), initiator.publicKey, responder.publicKey)));
}

}  // namespace
}  // namespace orvelo
