/*
 * Decides the row's contents with a single guard: either all conditions hold and the texts are
 * built, or the default, hidden face is returned.
 */
#include "syncui/OutputPeerParityRules.h"

#include "sync/parity/OutputParity.h"
#include "syncui/PeerOutputComparison.h"

namespace orvelo {

PeerParityFace peerParityFace(std::optional<SyncRole> role, SyncLinkState state,
                              const std::optional<SyncMessage::OutputSettingsSnapshot>& peerOutput,
                              const QStringList& differences, bool matchable) {
    // This also protects the dereferences below. The default face has empty texts, so hiding the
    // row clears its old ones.
    if (!role || state != SyncLinkState::connected || !peerOutput || differences.isEmpty()) return {};
    return {.shown = true,
            .peerLine = peerRoleWord(*role) + QStringLiteral(": ") + OutputParity::label(*peerOutput),
            .differs = differsText(differences),
            .matchButton = matchable};
}

QString peerRoleWord(SyncRole localRole) {
    return localRole == SyncRole::backup ? QStringLiteral("Primary") : QStringLiteral("Backup");
}

}  // namespace orvelo
