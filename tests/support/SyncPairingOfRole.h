#pragma once

// A pairing for tests that care only about this machine's role in it.

#include "sync/model/SyncPairing.h"

namespace orvelo::test {

inline SyncPairing pairingOfRole(SyncRole role) {
    SyncPairing pairing;
    pairing.peerName = QStringLiteral("Peer Mac");
    pairing.peerID = QStringLiteral("peer-machine");
    pairing.localID = QStringLiteral("this-machine");
    pairing.role = role;
    pairing.secretHex = QString(64, u'0');
    pairing.roleEpoch = 1;
    return pairing;
}

}  // namespace orvelo::test
