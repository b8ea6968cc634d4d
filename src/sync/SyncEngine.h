#pragma once

// The Primary/Backup control link as the rest of the application sees it: the published
// state of the link and of the peer, the entry points the windows call, and the providers
// and hooks through which other parts feed it and hear from it.
//
// The link itself (SyncEngineCore) runs on a thread of its own, "orvelo.sync.eng"; every
// entry point only queues its work there and returns. Published values are changed only on
// the main thread, by queued calls from the link, so a view may briefly see an older value.
// Until start() the object holds published state only, which tests set directly.

#include "sync/engine/SyncLocalProviders.h"
#include "sync/engine/SyncPairingPresenter.h"
#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"
#include "sync/model/SyncRole.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace orvelo {

class Clock;
class Scheduler;
class SyncDiscovery;
class SyncEngineCore;
class SyncPairingStore;
class ThreadHandOff;

class SyncEngine : public QObject {
    Q_OBJECT
public:
    using TextProvider = SyncLocalProviders::TextProvider;

    struct LinkServices {
        SyncPairingStore& store;
        // Made on the link's thread, where its callbacks arrive.
        std::function<std::unique_ptr<SyncDiscovery>()> makeDiscovery;
        QString advertisedName;
        QString bundleVersion;  // the build text; its leading digits are the build number
        QString appVersion;
        quint16 fixedPort;
        // A test runs the link on its own thread with its own time; nullptr for the link's
        // own thread with the machine's clock.
        Clock* clock = nullptr;
        Scheduler* scheduler = nullptr;
    };

    // What the link's news does on the main thread.
    struct MainThreadHooks {
        SyncPairingPresenter* presenter = nullptr;
        std::function<void()> pairingEstablished;
        std::function<void()> refreshClockTarget;
        std::function<void()> forgetPairingSettings;
        // The Backup adopts its Primary's delay.
        std::function<double()> backupDelaySec;
        std::function<void(double)> setBackupDelaySec;
        // The clock channel is healthy.
        std::function<bool()> clockHealthy;
    };

    struct Interface {
        QString name;
        QString ip;
        bool operator==(const Interface&) const = default;
    };

    SyncEngine();
    ~SyncEngine() override;

    static SyncEngine& shared();

    // Starts the link with its services; once.
    void start(LinkServices services, MainThreadHooks hooks);
    // Ends the link and its thread; also at the application's quit.
    void stop();
    bool isStarted() const { return parts_ != nullptr; }

    // Entry points: each only queues its work on the link's thread.
    void configure(bool enabled, const QString& interfaceName);
    void clearLostNotice();
    void send(const SyncMessage& message);
    void reannounceHello();
    void beginPairing(const SyncPeerCandidate& candidate);
    void beginPairing(const QString& host, quint16 port);
    void unpair();
    void rePair();
    // The operator's word that a pairing may replace a pairing file that cannot be read.
    void replaceUnreadablePairingFile();

    // The machine's usable IPv4 interfaces, for the interface picker: up, not loopback, the
    // first IPv4 address of each.
    static QList<Interface> availableInterfaces();
    // This build's number, from its build text.
    static qint64 localBuildNumber();
    static QString localBundleVersion();

    // The configuration last asked for.
    bool isEnabled() const { return enabled_; }
    const QString& interfaceName() const { return interfaceName_; }

    // Published state, main thread. The setters are the link's way in (and a test's).
    SyncLinkState linkState() const { return linkState_; }
    void setLinkState(SyncLinkState state);
    const std::optional<SyncPairing>& pairing() const { return pairing_; }
    void setPairing(std::optional<SyncPairing> pairing);
    bool isPairedBackup() const { return pairing_ && pairing_->role == SyncRole::backup; }
    bool isPairedPrimary() const { return pairing_ && pairing_->role == SyncRole::primary; }
    const QList<SyncPeerCandidate>& candidates() const { return candidates_; }
    qint64 peerBuild() const { return peerBuild_; }
    void setPeerBuild(qint64 build);
    const QString& peerOutputKind() const { return peerOutputKind_; }
    void setPeerOutputKind(const QString& kind);
    const std::optional<SyncMessage::OutputSettingsSnapshot>& peerOutput() const { return peerOutput_; }
    const QStringList& peerSettingsOverrides() const { return peerSettingsOverrides_; }
    const QStringList& peerSettingsAttention() const { return peerSettingsAttention_; }
    bool peerIsPlaying() const { return peerIsPlaying_; }
    // The Backup reports that it mirrors this Primary's transport.
    bool peerMirroring() const { return peerMirroring_; }
    void setPeerMirroring(bool mirroring);
    const QString& peerGenlock() const { return peerGenlock_; }
    quint16 peerClockPort() const { return peerClockPort_; }
    const QString& lastError() const { return lastError_; }
    bool localNetworkLikelyDenied() const { return localNetworkLikelyDenied_; }
    quint16 localPort() const { return localPort_; }
    const std::optional<QString>& lostNotice() const { return lostNotice_; }
    const std::optional<SyncPairing>& lostPeer() const { return lostPeer_; }
    // Why the pairing file could not be read: this machine then runs unpaired and keeps the
    // file until the operator agrees to replace it.
    const std::optional<QString>& pairingFileProblem() const { return pairingFileProblem_; }
    // The six digits both operators compare while a pairing waits for an answer.
    const std::optional<QString>& pairingCode() const { return pairingCode_; }

    // Providers and hooks, installed by start-up, the window and the mirror.
    SyncLocalProviders& providers() { return providers_; }
    void setLocalOutputKindProvider(TextProvider provider) { providers_.setOutputKind(std::move(provider)); }
    void setLocalGenlockProvider(TextProvider provider) { providers_.setGenlock(std::move(provider)); }
    QString localOutputKind() const { return providers_.outputKind(); }
    QString localGenlock() const { return providers_.genlock(); }

signals:
    void configurationChanged();
    void linkStateChanged();
    void pairingChanged();
    void candidatesChanged();
    // Any of the peer's values.
    void peerChanged();
    void lastErrorChanged();
    void localNetworkChanged();
    void lostNoticeChanged();
    void pairingCodeChanged();
    void pairingFileProblemChanged();

private:
    class MainThreadOutbox;
    struct LinkParts;

    // Runs the call on the link's thread, when the link is started.
    void onLinkThread(std::function<void(SyncEngineCore&)> call);
    void applyHello(const SyncMessage::Hello& hello, bool linkWasConnected);
    void applyHeartbeat(const SyncMessage::Heartbeat& heartbeat);
    void askPairingQuestion(const SyncPairingQuestion& question, quint64 token);
    void withdrawPairingQuestion();

    bool enabled_ = false;
    QString interfaceName_;

    SyncLinkState linkState_ = SyncLinkState::disabled;
    std::optional<SyncPairing> pairing_;
    QList<SyncPeerCandidate> candidates_;
    qint64 peerBuild_ = 0;
    QString peerOutputKind_;
    std::optional<SyncMessage::OutputSettingsSnapshot> peerOutput_;
    QStringList peerSettingsOverrides_;
    QStringList peerSettingsAttention_;
    bool peerIsPlaying_ = false;
    bool peerMirroring_ = false;
    QString peerGenlock_ = QStringLiteral("n/a");
    quint16 peerClockPort_ = 42127;
    QString lastError_;
    bool localNetworkLikelyDenied_ = false;
    quint16 localPort_ = 0;
    std::optional<QString> lostNotice_;
    std::optional<SyncPairing> lostPeer_;
    std::optional<QString> pairingCode_;
    std::optional<QString> pairingFileProblem_;

    SyncLocalProviders providers_;
    MainThreadHooks hooks_;

    std::unique_ptr<ThreadHandOff> toMain_;
    std::unique_ptr<MainThreadOutbox> outbox_;
    QThread* thread_ = nullptr;
    // An object of the link's thread, to run calls there that no part of the link receives.
    std::unique_ptr<QObject> threadAnchor_;
    std::unique_ptr<LinkParts> parts_;
};

}  // namespace orvelo
