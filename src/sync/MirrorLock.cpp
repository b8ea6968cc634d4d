/*
 * Derives the lock and the status capsule afresh from the engine's and mirror's current state on
 * each call, keeping nothing of its own.
 */
#include "sync/MirrorLock.h"

#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {

bool isMirrorLocked(bool syncEnabled, const SyncEngine& engine, const SyncMirror& mirror) {
    // A Backup whose link drops is no longer locked, while its capsule stays and reads "Backup ·
    // no link".
    return syncEnabled && engine.isPairedBackup() && engine.linkState() == SyncLinkState::connected &&
           !mirror.localControl();
}

std::optional<SyncStatusPillModel> syncStatusPill(bool syncEnabled, const SyncEngine& engine) {
    if (!syncEnabled || !engine.pairing()) return std::nullopt;
    const bool connected = engine.linkState() == SyncLinkState::connected;
    const QString role = engine.isPairedBackup() ? QStringLiteral("Backup") : QStringLiteral("Primary");
    return SyncStatusPillModel{role + (connected ? QStringLiteral(" · linked") : QStringLiteral(" · no link")),
                               connected};
}

}  // namespace orvelo
