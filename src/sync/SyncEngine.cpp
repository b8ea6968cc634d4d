#include "sync/SyncEngine.h"

namespace orvelo {

SyncEngine& SyncEngine::shared() {
    static SyncEngine engine;
    return engine;
}

void SyncEngine::setPairing(std::optional<SyncPairing> pairing) {
    const bool changed = pairing != pairing_;
    pairing_ = std::move(pairing);
    if (changed) emit pairingChanged();
}

void SyncEngine::configure(bool enabled, const QString& interfaceName) {
    enabled_ = enabled;
    interfaceName_ = interfaceName;
    emit configurationChanged();
}

void SyncEngine::setLocalOutputKindProvider(TextProvider provider) {
    std::lock_guard lock(providerMutex_);
    localOutputKindProvider_ = std::move(provider);
}

void SyncEngine::setLocalGenlockProvider(TextProvider provider) {
    std::lock_guard lock(providerMutex_);
    localGenlockProvider_ = std::move(provider);
}

QString SyncEngine::localOutputKind() const {
    std::lock_guard lock(providerMutex_);
    return localOutputKindProvider_();
}

QString SyncEngine::localGenlock() const {
    std::lock_guard lock(providerMutex_);
    return localGenlockProvider_();
}

void SyncEngine::setLinkState(SyncLinkState state) {
    if (linkState_ == state) return;
    linkState_ = state;
    emit linkStateChanged();
}

}  // namespace orvelo
