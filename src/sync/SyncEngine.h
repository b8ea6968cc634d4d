#pragma once

// The Primary/Backup link as the rest of the application sees it. For now it holds the
// pairing record only; the link itself is built on top of this object.

#include <QObject>
#include <QString>

#include <optional>

namespace orvelo {

enum class SyncRole { primary, backup };

QString rawValue(SyncRole role);
std::optional<SyncRole> syncRoleFromRawValue(const QString& text);

struct SyncPairing {
    SyncRole role = SyncRole::primary;
};

class SyncEngine : public QObject {
    Q_OBJECT
public:
    static SyncEngine& shared();

    const std::optional<SyncPairing>& pairing() const { return pairing_; }
    void setPairing(std::optional<SyncPairing> pairing);
    // Present pairing whose role is backup.
    bool isPairedBackup() const { return pairing_ && pairing_->role == SyncRole::backup; }

signals:
    void pairingChanged();

private:
    std::optional<SyncPairing> pairing_;
};

}  // namespace orvelo
