#pragma once

// What the Output page's peer-parity row shows, decided from the published link state and
// the comparison of this machine's output with the peer's. Plain values, no widgets.

#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncRole.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

struct PeerParityFace {
    // False: the row is empty.
    bool shown = false;
    // "Primary: DeckLink · Fixed UHD 2160p 29.97".
    QString peerLine;
    // "differs: mode, format".
    QString differs;
    bool matchButton = false;
    bool operator==(const PeerParityFace&) const = default;
};

// Only while paired (`role` is this machine's), connected, with the peer's output known and
// differing from this machine's.
PeerParityFace peerParityFace(std::optional<SyncRole> role, SyncLinkState state,
                              const std::optional<SyncMessage::OutputSettingsSnapshot>& peerOutput,
                              const QStringList& differences, bool matchable);

// The word that names the peer: the opposite of this machine's role.
QString peerRoleWord(SyncRole localRole);

}  // namespace orvelo
