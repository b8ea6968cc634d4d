#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"

namespace orvelo {

bool SyncMirror::isFollowingPrimary() const { return isBackup() && linkIsConnected() && !localControl_; }

bool SyncMirror::interceptTransport(const OSCCommand&) { return false; }

void SyncMirror::relayDirect(const OSCCommand&) {}

void SyncMirror::relayGatedPlayForLocalResume() {}

void SyncMirror::localGateReady() {}

void SyncMirror::requestMirrorFromPrimary() {}

void SyncMirror::requestStopMirroring() {}

std::optional<qint64> SyncMirror::pendingHandshake() const {
    return handshake_ ? std::optional<qint64>(handshake_->id) : std::nullopt;
}

SyncMirror::Deadline SyncMirror::alignedDeadline(double) const { return {}; }

double SyncMirror::uptimeSec() const {
    return services_.time.localNowNs ? double(services_.time.localNowNs()) / 1e9 : 0;
}

void SyncMirror::deliverScheduled(const OSCCommand& command) {
    if (!relayDelivery_) {
        log::line("SYNC-RELAY", "ERROR: no delivery handler — " + std::string(OSCCommand::nameOf(command.kind())) + " LOST");
    }
    lastRelayDeliveredAt_ = uptimeSec();
    executingScheduled_ = true;
    if (relayDelivery_) relayDelivery_(command);
    executingScheduled_ = false;
}

}  // namespace orvelo
