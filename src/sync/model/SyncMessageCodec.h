#pragma once

// The JSON form of the control link's messages and of the pairing record: a compact writer
// and a strict reader (every required member present with its exact type, optional members
// absent or null, unknown members ignored; any violation rejects the whole text).

#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvelo {

// Compact JSON text; none when a number field is not finite (nothing may be sent then).
std::optional<QByteArray> encodeSyncMessage(const SyncMessage& message);
// None on any violation. `error`, when given, gets a readable reason; for a wrong number of
// case members it is exactly "Invalid number of keys found, expected one.".
std::optional<SyncMessage> decodeSyncMessage(QByteArrayView json, QString* error = nullptr);

std::optional<QByteArray> encodeSyncPairing(const SyncPairing& pairing);
std::optional<SyncPairing> decodeSyncPairing(QByteArrayView json, QString* error = nullptr);

}  // namespace orvelo
