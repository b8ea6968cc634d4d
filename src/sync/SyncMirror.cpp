#include "sync/SyncMirror.h"

#include <utility>

namespace orvelo {

SyncMirror& SyncMirror::shared() {
    static SyncMirror* instance = new SyncMirror;
    return *instance;
}

std::int64_t SyncMirror::takePendingPlayGateNs() { return std::exchange(pendingPlayGateNs_, 0); }

std::int64_t SyncMirror::takePendingSeekGateNs() { return std::exchange(pendingSeekGateNs_, 0); }

bool SyncMirror::interceptTransport(const OSCCommand& command) { return interceptor_ && interceptor_(command); }

void SyncMirror::relayDirect(const OSCCommand& command) {
    if (directRelayObserver_) directRelayObserver_(command);
}

void SyncMirror::relayGatedPlayForLocalResume() {
    if (gatedPlayRelayObserver_) gatedPlayRelayObserver_();
}

void SyncMirror::setFollowBlocked(std::optional<QString> reason) {
    if (followBlocked_ == reason) return;
    followBlocked_ = std::move(reason);
    emit followBlockedChanged();
}

void SyncMirror::setLocalControl(bool local) {
    if (localControl_ == local) return;
    localControl_ = local;
    emit localControlChanged();
}

void SyncMirror::pairingEstablished() {
    setLocalControl(true);
    setFollowBlocked(std::nullopt);
}

}  // namespace orvelo
