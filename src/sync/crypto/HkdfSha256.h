#pragma once

// HKDF with SHA-256 (RFC 5869), the one key derivation of the link's cryptography.

#include <QByteArray>
#include <QByteArrayView>

namespace orvelo {

// length bytes of output keying material; an empty salt stands for 32 zero bytes, as the
// RFC says. Empty only if OpenSSL fails, which it does not for lengths up to 8160 bytes.
QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length);

}  // namespace orvelo
