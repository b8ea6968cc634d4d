#pragma once

// The hex text of bytes in which keys, the link secret, codes and media fingerprints travel
// in messages and in the pairing file: two lower-case digits per byte, high nibble first, no
// prefix and no separators.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvelo {

// Lower-case; no bytes give the empty text.
QString hexString(QByteArrayView bytes);

// Reads either case. An odd number of characters or any character other than an ASCII hex
// digit gives nullopt; the empty text gives an empty byte string, not nullopt.
std::optional<QByteArray> bytesFromHexString(QStringView text);

}  // namespace orvelo
