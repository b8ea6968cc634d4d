#pragma once

// The cryptography of the Primary/Backup link, on OpenSSL 3 libcrypto. No operation keeps
// state; every one may be called from any thread.
//
// Pairing turns an X25519 key agreement into the 32-byte link secret (`deriveSecret`) and the
// two machines prove that they hold the same one with `confirmMAC`. Every connection then
// gets two keys of its own, one per direction, from the link secret and a fresh random
// nonce from each side, and every frame is sealed with ChaCha20-Poly1305 under its
// direction's key:
//
//   key(a, b) = HKDF-SHA256(IKM  = the link secret,
//                           salt = nonce a || nonce b (32 + 32 bytes),
//                           info = the 26 ASCII bytes "orvelo sync connection key",
//                           L    = 32 bytes)
//   sendKey    = key(own nonce, peer nonce)
//   receiveKey = key(peer nonce, own nonce)
//
// so one side's send key is the other side's receive key. A frame reflected back to its
// sender is tried under that sender's receive key, a different key, and fails to open; two
// connections never share keys, since each side's nonce is fresh. The AEAD nonce of a frame
// is 4 zero bytes followed by its sequence number as 8 bytes big-endian: a sequence number
// is never used twice under one key.
//
// Secrets and keys are never logged. Comparisons of secrets, tags and codes go through
// `equalInConstantTime`.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvelo::SyncCrypto {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 32;
constexpr int kTagBytes = 16;

// Raw 32-byte X25519 keys.
struct KeyPair {
    QByteArray privateKey;
    QByteArray publicKey;
};

// A fresh key pair; both keys empty only when the system's random source fails, which the
// peer then refuses as a public key of the wrong length.
KeyPair generateKeyPair();

// The X25519 shared secret of our private key and the peer's public key. nullopt when
// either key is not 32 bytes or the result is all zeros (a low-order peer key), so that a
// hostile peer cannot force a secret it knows.
std::optional<QByteArray> agree(QByteArrayView privateKey, QByteArrayView peerPublicKey);

// The 32-byte link secret: HKDF-SHA256 of the shared secret with the salt "lofen-gravu-x5"
// and an empty info.
QByteArray deriveSecret(QByteArrayView sharedSecret);

// HMAC-SHA256 of the message under the key, 32 bytes; empty only when libcrypto fails.
QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);

// HMAC-SHA256 keyed with the link secret over "confirm" || pubA || pubB, 32 bytes. Both sides
// pass the pairing initiator's public key as pubA and the responder's as pubB.
QByteArray confirmMAC(QByteArrayView secret, QByteArrayView pubA, QByteArrayView pubB);

// The six decimal digits both operators compare before a pairing completes: HMAC-SHA256
// keyed with the link secret over "orvelo pairing code" || pubA || pubB, its
// first four bytes big-endian modulo 1,000,000. A go-between that agreed a different secret
// with each side shows each a different code. Empty when the MAC cannot be made.
QString comparisonCode(QByteArrayView secret, QByteArrayView pubA, QByteArrayView pubB);

// kNonceBytes fresh random bytes for the start of a connection; empty only when the system's
// random source fails, which `connectionKeys` then refuses.
QByteArray randomNonce();

struct ConnectionKeys {
    QByteArray sendKey;
    QByteArray receiveKey;

    // False when the inputs were refused: nothing can be sealed or opened with these keys.
    bool isUsable() const { return !sendKey.isEmpty() && !receiveKey.isEmpty(); }
};

// The two keys of one connection, derived as above. Refused (both keys empty, see
// `isUsable`) when the secret is empty, when a nonce is not kNonceBytes long, or when the
// peer's nonce equals our own: with equal nonces both directions would share one key, and a
// go-between that echoes our nonce could reflect our own frames back to us. The caller
// closes such a connection.
ConnectionKeys connectionKeys(QByteArrayView secret, QByteArrayView ownNonce, QByteArrayView peerNonce);

// ChaCha20-Poly1305 with the nonce made from seq (above); aad is authenticated, not
// encrypted (the frame header). Returns the ciphertext, as long as plain, and puts the
// kTagBytes tag in tagOut. A key that is not kKeyBytes long is the caller's fault: the
// result and tagOut are then empty.
QByteArray seal(QByteArrayView key, quint64 seq, QByteArrayView aad, QByteArrayView plain, QByteArray& tagOut);

// The plain text, or nullopt when the tag does not match the key, seq, aad and ciphertext,
// or when the key or the tag has the wrong length. Nothing of a frame that fails is returned.
std::optional<QByteArray> open(QByteArrayView key, quint64 seq, QByteArrayView aad, QByteArrayView sealed,
                               QByteArrayView tag);

// Equal bytes, compared in a time that does not depend on where they differ (CRYPTO_memcmp).
// Different lengths are unequal; two empty strings are equal.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b);

}  // namespace orvelo::SyncCrypto
