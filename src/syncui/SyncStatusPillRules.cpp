/*
 * Pure functions that turn the sync switch, the pairing, the role and the link state into what a
 * capsule displays. They keep no state and do not consult one another, so the caller decides the
 * order. The help text takes a pairing by reference: a true result from syncStatusPillShown is
 * what guarantees there is one to pass.
 */
#include "syncui/SyncStatusPillRules.h"

namespace orvelo {

bool syncStatusPillShown(bool syncEnabled, const std::optional<SyncPairing>& pairing) {
    return syncEnabled && pairing.has_value();
}

Tone syncStatusPillTone(SyncLinkState linkState) {
    switch (linkState) {
    case SyncLinkState::lost: return Tone::red;
    case SyncLinkState::connected: return Tone::green;
    case SyncLinkState::disabled:
    case SyncLinkState::searching:
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added state; until it gets a case, it comes out orange.
    case SyncLinkState::connecting: break;
    }
    return Tone::orange;
}

QString syncStatusPillLabel(SyncRole role, SyncLinkState linkState) {
    // Unless connected, the label names the other machine: a backup that is searching reads
    // "PRIMARY…".
    const bool backup = role == SyncRole::backup;
    switch (linkState) {
    case SyncLinkState::connected:
        return backup ? QStringLiteral("BACKUP ACTIVE. THIS IS BACKUP")
                      : QStringLiteral("BACKUP ACTIVE. THIS IS PRIMARY");
    case SyncLinkState::lost: return backup ? QStringLiteral("PRIMARY LOST") : QStringLiteral("BACKUP LOST");
    case SyncLinkState::disabled:
    case SyncLinkState::searching:
    case SyncLinkState::connecting: break;
    }
    return backup ? QStringLiteral("PRIMARY…") : QStringLiteral("BACKUP…");
}

QString syncStatusPillHelpText(const SyncPairing& pairing, SyncLinkState linkState) {
    if (pairing.role == SyncRole::backup)
        return QStringLiteral("This machine mirrors Primary '") + pairing.peerName +
               QStringLiteral("'. Controls are on the Primary.");
    // Whether the Backup follows at this moment is the mirror-mode banner's to say.
    return QStringLiteral("Backup machine '") + pairing.peerName + QStringLiteral("' — ") +
           (linkState == SyncLinkState::connected ? QStringLiteral("linked and mirroring")
                                                  : QStringLiteral("not connected"));
}

}  // namespace orvelo
