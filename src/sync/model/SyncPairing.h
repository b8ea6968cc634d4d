#pragma once

#include "sync/model/SyncRole.h"

#include <QString>

#include <optional>

namespace orvelo {

// The current pairing, also the content of the pairing file.
struct SyncPairing {
    QString peerName;
    QString peerID;
    QString localID;
    SyncRole role = SyncRole::primary;
    QString secretHex;  // the link secret: never logged or shown
    qint64 roleEpoch = 0;
    std::optional<QString> lastEndpoint;  // "host:port" where the peer was last reached

    bool operator==(const SyncPairing&) const = default;
};

}  // namespace orvelo
