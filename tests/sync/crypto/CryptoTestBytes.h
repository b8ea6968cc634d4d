#pragma once

// Bytes written as hex text in the tests, and printed as hex text when a comparison fails.

#include "sync/crypto/HexText.h"

#include <QByteArray>

#include <ostream>
#include <string_view>

namespace orvelo::test {

// Test data is well formed; a typo shows up as an empty byte string and a failing comparison.
inline QByteArray bytesFromHex(std::string_view hex) {
    return bytesFromHexString(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())))
        .value_or(QByteArray());
}

// X25519 of a private key with the base point is its public key.
inline const QByteArray kBasePoint = bytesFromHex("0900000000000000000000000000000000000000000000000000000000000000");

}  // namespace orvelo::test

// gtest finds it beside QByteArray, in the global namespace.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << orvelo::hexString(bytes).toStdString(); }
