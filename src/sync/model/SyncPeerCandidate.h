#pragma once

#include <QString>

namespace orvelo {

// One peer found by browsing for the sync service, as the operator picks it for pairing.
// Never written anywhere.
struct SyncPeerCandidate {
    QString id;  // the peer endpoint's printable description: the candidate's identity in the list
    QString name;
    QString build;
    QString endpointDescription;

    bool operator==(const SyncPeerCandidate&) const = default;
};

}  // namespace orvelo
