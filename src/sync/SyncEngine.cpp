#include "sync/SyncEngine.h"

namespace orvelo {

QString rawValue(SyncRole role) {
    return role == SyncRole::backup ? QStringLiteral("backup") : QStringLiteral("primary");
}

std::optional<SyncRole> syncRoleFromRawValue(const QString& text) {
    if (text == QLatin1String("primary")) return SyncRole::primary;
    if (text == QLatin1String("backup")) return SyncRole::backup;
    return std::nullopt;
}

SyncEngine& SyncEngine::shared() {
    static SyncEngine engine;
    return engine;
}

void SyncEngine::setPairing(std::optional<SyncPairing> pairing) {
    const bool changed = pairing.has_value() != pairing_.has_value() || (pairing && pairing->role != pairing_->role);
    pairing_ = pairing;
    if (changed) emit pairingChanged();
}

}  // namespace orvelo
