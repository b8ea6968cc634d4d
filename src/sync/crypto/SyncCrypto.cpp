/*
 * Holds the cryptography of pairing and of the connection that follows. Pairing makes an X25519
 * key pair, agrees on a shared value with the peer's public key and derives the link secret from
 * it; a MAC and a six-digit code over both public keys let the two sides check that they hold the
 * same secret. Each connection then mixes the secret with two fresh nonces into one key per
 * direction, and seal and open use these with a frame number. Failures return empty values or
 * nullopt and leave OpenSSL's error queue cleared.
 */
#include "sync/crypto/SyncCrypto.h"

#include "log/Log.h"
#include "sync/crypto/HkdfSha256.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace orvelo::SyncCrypto {

namespace {

// These texts go into the derived keys and MACs, so both ends must hold the same ones. The
// separate labels keep a value made for one purpose from serving another.
constexpr QByteArrayView kSecretSalt = "lofen-gravu-x5";
constexpr QByteArrayView kConnectionKeyInfo = "orvelo sync connection key";
constexpr QByteArrayView kConfirmLabel = "confirm";
constexpr QByteArrayView kComparisonLabel = "orvelo pairing code";
constexpr int kAeadNonceBytes = 12;

struct OpenSslDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
template <typename T>
using OpenSslPointer = std::unique_ptr<T, OpenSslDeleter>;

const unsigned char* bytesOf(QByteArrayView view) { return reinterpret_cast<const unsigned char*>(view.data()); }
unsigned char* bytesOf(QByteArray& array) { return reinterpret_cast<unsigned char*>(array.data()); }

// A failed call leaves its reasons on the thread's OpenSSL error queue, where another user of
// OpenSSL on this thread (Qt's TLS) would take them for its own.
template <typename T>
T openSslFailed(T result) {
    ERR_clear_error();
    return result;
}

// Fetched once: an implicit fetch on every frame would look the cipher up again each time.
EVP_CIPHER* chachaPoly() {
    static const OpenSslPointer<EVP_CIPHER> cipher(EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr));
    return cipher.get();
}

// Four zero bytes, then the frame number in big-endian order: seq 258 ends in the bytes 01 02. A
// number must not be used twice for sealing under one key, since two frames would then share a
// keystream.
std::array<unsigned char, kAeadNonceBytes> aeadNonce(quint64 seq) {
    std::array<unsigned char, kAeadNonceBytes> nonce{};
    for (int index = 0; index < 8; ++index)
        nonce[kAeadNonceBytes - 1 - index] = static_cast<unsigned char>(seq >> (8 * index));
    return nonce;
}

// EVP's update takes an int length; frames are far smaller, but a larger input is fed in pieces.
bool update(EVP_CIPHER_CTX* context, unsigned char* out, QByteArrayView in) {
    qsizetype done = 0;
    // A null out marks the input as aad, which is authenticated but yields no output.
    while (done < in.size()) {
        const int piece = static_cast<int>(std::min<qsizetype>(in.size() - done, INT_MAX / 2));
        int written = 0;
        if (EVP_CipherUpdate(context, out ? out + done : nullptr, &written, bytesOf(in) + done, piece) != 1)
            return false;
        done += piece;
    }
    return true;
}

// A context keyed for one frame with its aad already fed in.
OpenSslPointer<EVP_CIPHER_CTX> frameContext(QByteArrayView key, quint64 seq, QByteArrayView aad, bool encrypt) {
    // OpenSSL is handed only a pointer to the key, so a shorter one would be read past its end.
    if (key.size() != kKeyBytes || !chachaPoly()) return nullptr;
    OpenSslPointer<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    const auto nonce = aeadNonce(seq);
    if (!context ||
        EVP_CipherInit_ex2(context.get(), chachaPoly(), bytesOf(key), nonce.data(), encrypt ? 1 : 0, nullptr) != 1)
        return nullptr;
    if (!update(context.get(), nullptr, aad)) return nullptr;
    return context;
}

// The order of the nonces sets the direction: swapping them gives the other direction's key. Their
// fixed size, checked by connectionKeys, keeps the joined salt unambiguous.
QByteArray directionKey(QByteArrayView secret, QByteArrayView firstNonce, QByteArrayView secondNonce) {
    const QByteArray salt = firstNonce.toByteArray() + secondNonce.toByteArray();
    return hkdfSha256(secret, salt, kConnectionKeyInfo, kKeyBytes);
}

}  // namespace

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message) {
    QByteArray mac(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    size_t macLength = 0;
    if (!EVP_Q_mac(nullptr, OSSL_MAC_NAME_HMAC, nullptr, OSSL_DIGEST_NAME_SHA2_256, nullptr, key.data(),
                   static_cast<size_t>(key.size()), bytesOf(message), static_cast<size_t>(message.size()), bytesOf(mac),
                   static_cast<size_t>(mac.size()), &macLength))
        return openSslFailed(QByteArray());
    // The buffer fits the longest digest OpenSSL knows; SHA-256 fills 32 bytes of it.
    mac.truncate(static_cast<qsizetype>(macLength));
    return mac;
}

KeyPair generateKeyPair() {
    OpenSslPointer<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
    KeyPair pair{QByteArray(kKeyBytes, Qt::Uninitialized), QByteArray(kKeyBytes, Qt::Uninitialized)};
    size_t privateLength = kKeyBytes;
    size_t publicLength = kKeyBytes;
    if (!key || EVP_PKEY_get_raw_private_key(key.get(), bytesOf(pair.privateKey), &privateLength) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(), bytesOf(pair.publicKey), &publicLength) != 1) {
        // The private half may already have been written when reading the public half fails.
        OPENSSL_cleanse(pair.privateKey.data(), pair.privateKey.size());
        log::error("SYNC", "Could not make a pairing key: the system's random source failed.");
        return openSslFailed(KeyPair{});
    }
    return pair;
}

std::optional<QByteArray> agree(QByteArrayView privateKey, QByteArrayView peerPublicKey) {
    if (privateKey.size() != kKeyBytes || peerPublicKey.size() != kKeyBytes) return std::nullopt;
    const OpenSslPointer<EVP_PKEY> own(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(privateKey), kKeyBytes));
    const OpenSslPointer<EVP_PKEY> peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerPublicKey), kKeyBytes));
    if (!own || !peer) return openSslFailed(std::nullopt);
    const OpenSslPointer<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
    QByteArray shared(kKeyBytes, Qt::Uninitialized);
    size_t sharedLength = kKeyBytes;
    const bool derived = context && EVP_PKEY_derive_init(context.get()) == 1 &&
                         EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1 &&
                         EVP_PKEY_derive(context.get(), bytesOf(shared), &sharedLength) == 1 &&
                         sharedLength == static_cast<size_t>(kKeyBytes);
    // OpenSSL refuses an all-zero result itself; checked here too, since our safety rests on it.
    static const QByteArray zeros(kKeyBytes, '\0');
    // Some peer keys bring the result to zero whatever our private key is, and the secret derived
    // from it would then be known to anyone.
    if (!derived || equalInConstantTime(shared, zeros)) {
        OPENSSL_cleanse(shared.data(), shared.size());
        return openSslFailed(std::nullopt);
    }
    return shared;
}

// The raw X25519 result is not evenly spread over its bits, so it passes through HKDF before it
// serves as a key.
QByteArray deriveSecret(QByteArrayView sharedSecret) { return hkdfSha256(sharedSecret, kSecretSalt, {}, kKeyBytes); }

// Both sides must pass the two public keys in the same order, not each its own first, or the MACs
// differ.
QByteArray confirmMAC(QByteArrayView secret, QByteArrayView pubA, QByteArrayView pubB) {
    return hmacSha256(secret, kConfirmLabel.toByteArray() + pubA.toByteArray() + pubB.toByteArray());
}

QString comparisonCode(QByteArrayView secret, QByteArrayView pubA, QByteArrayView pubB) {
    const QByteArray labelled = kComparisonLabel.toByteArray() + pubA.toByteArray() + pubB.toByteArray();
    const QByteArray mac = hmacSha256(secret, labelled);
    // A failed MAC is empty and gives an empty text instead of a code.
    if (mac.size() < 4) return {};
    const auto byte = [&mac](int i) { return static_cast<quint32>(static_cast<unsigned char>(mac[i])); };
    // First bytes 00 0F 42 4A make 1000010, whose remainder 10 is shown as 000010.
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return QStringLiteral("%1").arg(value % 1'000'000u, 6, 10, QLatin1Char('0'));
}

QByteArray randomNonce() {
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    // The empty result of a failure is turned away by the size check in connectionKeys.
    if (RAND_bytes(bytesOf(nonce), kNonceBytes) != 1) {
        log::error("SYNC", "Could not make a connection nonce: the system's random source failed.");
        return openSslFailed(QByteArray());
    }
    return nonce;
}

// One side's send key is the other's receive key, as each puts its own nonce first. Equal nonces
// are refused: both directions would get the same key, and frames with equal numbers would share a
// keystream.
ConnectionKeys connectionKeys(QByteArrayView secret, QByteArrayView ownNonce, QByteArrayView peerNonce) {
    if (secret.isEmpty() || ownNonce.size() != kNonceBytes || peerNonce.size() != kNonceBytes ||
        equalInConstantTime(ownNonce, peerNonce))
        return {};
    ConnectionKeys keys{directionKey(secret, ownNonce, peerNonce), directionKey(secret, peerNonce, ownNonce)};
    if (keys.sendKey.size() != kKeyBytes || keys.receiveKey.size() != kKeyBytes) return {};
    return keys;
}

QByteArray seal(QByteArrayView key, quint64 seq, QByteArrayView aad, QByteArrayView plain, QByteArray& tagOut) {
    // An empty plain text also seals to an empty array, so success shows in tagOut, which stays
    // empty on failure.
    tagOut.clear();
    const auto context = frameContext(key, seq, aad, true);
    QByteArray sealed(plain.size(), Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    unsigned char noOutput[1];  // a stream cipher's final step writes nothing
    int finalLength = 0;
    if (!context || !update(context.get(), bytesOf(sealed), plain) ||
        EVP_EncryptFinal_ex(context.get(), noOutput, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, kTagBytes, tag.data()) != 1)
        return openSslFailed(QByteArray());
    tagOut = tag;
    return sealed;
}

std::optional<QByteArray> open(QByteArrayView key, quint64 seq, QByteArrayView aad, QByteArrayView sealed,
                               QByteArrayView tag) {
    // OpenSSL reads kTagBytes from the pointer whatever the view's size.
    if (tag.size() != kTagBytes) return std::nullopt;
    const auto context = frameContext(key, seq, aad, false);
    // Filled before the tag has been checked, which happens in the final step; the bytes leave
    // this function only when that succeeds.
    QByteArray plain(sealed.size(), Qt::Uninitialized);
    unsigned char noOutput[1];  // a stream cipher's final step writes nothing
    int finalLength = 0;
    // OpenSSL only reads the tag it is given.
    if (!context || !update(context.get(), bytesOf(plain), sealed) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, kTagBytes, const_cast<char*>(tag.data())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), noOutput, &finalLength) != 1)
        return openSslFailed(std::nullopt);
    return plain;
}

// Only the contents are compared in constant time; different sizes return at once. Two empty views
// are equal, without handing possibly null pointers to the comparison.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() &&
           (a.isEmpty() || CRYPTO_memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

}  // namespace orvelo::SyncCrypto
