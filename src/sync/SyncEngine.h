#pragma once

// The Primary/Backup link as the rest of the application sees it: the pairing record, the
// link's configuration and the two providers the link reports to its peer.

#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncRole.h"

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace orvelo {

class SyncEngine : public QObject {
    Q_OBJECT
public:
    using TextProvider = std::function<QString()>;

    static SyncEngine& shared();

    const std::optional<SyncPairing>& pairing() const { return pairing_; }
    void setPairing(std::optional<SyncPairing> pairing);
    // Present pairing whose role is backup.
    bool isPairedBackup() const { return pairing_ && pairing_->role == SyncRole::backup; }
    // Present pairing whose role is primary.
    bool isPairedPrimary() const { return pairing_ && pairing_->role == SyncRole::primary; }

    // Not built yet: disabled unless set.
    SyncLinkState linkState() const { return linkState_; }
    void setLinkState(SyncLinkState state);
    // The Backup reports that it mirrors this Primary's transport.
    // Not built yet: false unless set.
    bool peerMirroring() const { return peerMirroring_; }
    void setPeerMirroring(bool mirroring) { peerMirroring_ = mirroring; }

    // Switches the control link on or off and binds it to the named network interface.
    // Not built yet: records the configuration and announces it; no link is opened.
    void configure(bool enabled, const QString& interfaceName);
    bool isEnabled() const { return enabled_; }
    const QString& interfaceName() const { return interfaceName_; }

    // What the peer is told about this machine's output kind and genlock state. The link
    // asks on its own thread, so the providers are swapped and called under a lock.
    void setLocalOutputKindProvider(TextProvider provider);
    void setLocalGenlockProvider(TextProvider provider);
    QString localOutputKind() const;
    QString localGenlock() const;

signals:
    void pairingChanged();
    void linkStateChanged();
    void configurationChanged();

private:
    std::optional<SyncPairing> pairing_;
    SyncLinkState linkState_ = SyncLinkState::disabled;
    bool peerMirroring_ = false;
    bool enabled_ = false;
    QString interfaceName_;

    mutable std::mutex providerMutex_;
    TextProvider localOutputKindProvider_ = [] { return QStringLiteral("none"); };
    TextProvider localGenlockProvider_ = [] { return QStringLiteral("n/a"); };
};

}  // namespace orvelo
