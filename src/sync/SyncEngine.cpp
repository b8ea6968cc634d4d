/*
 * Joins the main thread, where the application reads the link's state and calls in, to the link
 * core, which works on a thread of its own. Calls go out through onLinkThread, which queues them
 * for the core. News comes back through MainThreadOutbox, which queues a change to the engine's
 * fields and the matching signal. Neither side waits for the other, so an entry point returns no
 * result and its effect shows later in the published values. start builds both queues and the
 * core; stop destroys the core on the thread that made it.
 */
#include "sync/SyncEngine.h"

#include "core/AppTime.h"
#include "core/LoopScheduler.h"
#include "core/OwnThread.h"
#include "core/ThreadHandOff.h"
#include "sync/SyncNumbers.h"
#include "sync/discovery/SyncDiscovery.h"
#include "sync/engine/SyncEngineCore.h"
#include "sync/engine/SyncEngineOutbox.h"
#include "sync/engine/SyncLinkRules.h"
#include "sync/pairing/SyncPairingStore.h"

#include <QCoreApplication>
#include <QNetworkInterface>

#include <algorithm>
#include <cmath>

#ifndef ORVELO_SYNC_BUNDLE_VERSION
#error "the build defines ORVELO_SYNC_BUNDLE_VERSION"
#endif

namespace orvelo {
namespace {
// Linux names a thread with at most 15 characters.
constexpr auto kLinkThreadName = "orvelo.sync.eng";
}  // namespace

// Every call hops to the main thread, in order.
class SyncEngine::MainThreadOutbox final : public SyncEngineOutbox {
public:
    explicit MainThreadOutbox(SyncEngine& engine) : engine_(engine) {}

    void publishState(SyncLinkState state) override {
        later([state](SyncEngine& e) { e.setLinkState(state); });
    }
    void publishPairing(const std::optional<SyncPairing>& pairing) override {
        later([pairing](SyncEngine& e) { e.setPairing(pairing); });
    }
    // The list is captured by value, because the change is applied after the link's call has
    // returned. Comparing on the main thread means that a repeated, equal list gives no signal and
    // views are not rebuilt for nothing.
    void publishCandidates(const QList<SyncPeerCandidate>& candidates) override {
        later([candidates](SyncEngine& e) {
            if (e.candidates_ == candidates) return;
            e.candidates_ = candidates;
            emit e.candidatesChanged();
        });
    }
    // Unlike its neighbours this one does not compare first: the same error twice in a row is
    // announced twice.
    void publishError(const QString& text) override {
        later([text](SyncEngine& e) {
            e.lastError_ = text;
            emit e.lastErrorChanged();
        });
    }
    void publishDenied(bool denied) override {
        later([denied](SyncEngine& e) {
            if (e.localNetworkLikelyDenied_ == denied) return;
            e.localNetworkLikelyDenied_ = denied;
            emit e.localNetworkChanged();
        });
    }
    void publishLocalPort(quint16 port) override {
        later([port](SyncEngine& e) {
            if (e.localPort_ == port) return;
            e.localPort_ = port;
            emit e.localNetworkChanged();
        });
    }
    void publishLostNotice(const std::optional<QString>& notice) override {
        later([notice](SyncEngine& e) {
            if (e.lostNotice_ == notice) return;
            e.lostNotice_ = notice;
            emit e.lostNoticeChanged();
        });
    }
    // Shares its signal with the lost notice, so a receiver has to read both values again. When
    // both change, the signal comes twice, and at the first one the other value may still be the
    // old one.
    void publishLostPeer(const std::optional<SyncPairing>& pairing) override {
        later([pairing](SyncEngine& e) {
            if (e.lostPeer_ == pairing) return;
            e.lostPeer_ = pairing;
            emit e.lostNoticeChanged();
        });
    }
    void publishPairingFileProblem(const std::optional<QString>& problem) override {
        later([problem](SyncEngine& e) {
            if (e.pairingFileProblem_ == problem) return;
            e.pairingFileProblem_ = problem;
            emit e.pairingFileProblemChanged();
        });
    }
    void publishPairingCode(const std::optional<QString>& code) override {
        later([code](SyncEngine& e) {
            if (e.pairingCode_ == code) return;
            e.pairingCode_ = code;
            emit e.pairingCodeChanged();
        });
    }
    void applyHello(const SyncMessage::Hello& hello, bool linkWasConnected) override {
        later([hello, linkWasConnected](SyncEngine& e) { e.applyHello(hello, linkWasConnected); });
    }
    void applyHeartbeat(const SyncMessage::Heartbeat& heartbeat) override {
        later([heartbeat](SyncEngine& e) { e.applyHeartbeat(heartbeat); });
    }
    void peerStoppedMirroring() override {
        later([](SyncEngine& e) { e.setPeerMirroring(false); });
    }
    void askPairingQuestion(const SyncPairingQuestion& question, quint64 token) override {
        later([question, token](SyncEngine& e) { e.askPairingQuestion(question, token); });
    }
    void withdrawPairingQuestion() override {
        later([](SyncEngine& e) { e.withdrawPairingQuestion(); });
    }
    // hooks_ is looked up inside the queued call, so the hook runs on the main thread and the
    // link's thread does not touch hooks_.
    void pairingEstablished() override {
        later([](SyncEngine& e) {
            if (e.hooks_.pairingEstablished) e.hooks_.pairingEstablished();
        });
    }
    void forgetPairingSettings() override {
        later([](SyncEngine& e) {
            if (e.hooks_.forgetPairingSettings) e.hooks_.forgetPairingSettings();
        });
    }

private:
    // The one way from the link to the engine's fields. The engine is held by reference, so a
    // queued change must not run once the engine is gone.
    void later(std::function<void(SyncEngine&)> apply) {
        engine_.toMain_->post([&engine = engine_, apply = std::move(apply)] { apply(engine); });
    }

    SyncEngine& engine_;
};

// The link's working parts, made and destroyed on the link's thread: the link first, then
// what it uses.
struct SyncEngine::LinkParts {
    // Given to the scheduler when the link makes its own; empty when a scheduler is passed in. The
    // destructor body does not name it, so it goes after the body has run and outlives the
    // scheduler.
    std::unique_ptr<QObject> timerHome;
    std::unique_ptr<LoopScheduler> scheduler;
    std::unique_ptr<SyncDiscovery> discovery;
    std::unique_ptr<SyncEngineCore> core;
    std::unique_ptr<ThreadHandOff> toLink;

    // The order matters: calls queued in toLink carry a bare pointer to the core, and the core was
    // given references to the discovery and the scheduler. Each must go before what it points at.
    ~LinkParts() {
        toLink.reset();
        core.reset();
        discovery.reset();
        scheduler.reset();
    }
};

SyncEngine::SyncEngine() = default;

SyncEngine::~SyncEngine() { stop(); }

// Made by the first call, and a QObject belongs to the thread that creates it, so that call has to
// come from the main thread.
SyncEngine& SyncEngine::shared() {
    static SyncEngine engine;
    return engine;
}

void SyncEngine::start(LinkServices services, MainThreadHooks hooks) {
    // A second start while the link runs is ignored whole, its hooks included.
    if (parts_) return;
    hooks_ = std::move(hooks);
    // The machine's identifier is made here, on the main thread, if it is not stored yet:
    // the link's thread then only reads it.
    services.store.localMachineID();
    // Both are made before the parts, since the core is given a reference to the outbox. stop
    // leaves them in place, so news already queued can still be applied after the link has ended.
    toMain_ = std::make_unique<ThreadHandOff>(this);
    outbox_ = std::make_unique<MainThreadOutbox>(*this);
    const auto makeParts = [this, services](Clock& clock, Scheduler* testScheduler) {
        auto parts = std::make_unique<LinkParts>();
        Scheduler* scheduler = testScheduler;
        if (!scheduler) {
            parts->timerHome = std::make_unique<QObject>();
            parts->scheduler = std::make_unique<LoopScheduler>(parts->timerHome.get());
            scheduler = parts->scheduler.get();
        }
        parts->discovery = services.makeDiscovery();
        parts->core = std::make_unique<SyncEngineCore>(SyncEngineCore::Services{
            services.store,
            *parts->discovery,
            clock,
            *scheduler,
            *outbox_,
            providers_,
            services.advertisedName,
            SyncLinkRules::buildNumberFrom(services.bundleVersion),
            services.bundleVersion.isEmpty() ? QStringLiteral("0") : services.bundleVersion,
            services.appVersion,
            services.fixedPort,
        });
        parts->toLink = std::make_unique<ThreadHandOff>();
        return parts;
    };

    // Both must be given. With only one of them the link takes its own thread and the machine's
    // clock, and the one given goes unused. On this path thread_ stays null, which is how stop
    // knows to destroy the parts directly.
    if (services.clock && services.scheduler) {
        parts_ = makeParts(*services.clock, services.scheduler);
        return;
    }
    // The callback holds the local makeParts by reference, so it must have run before start
    // returns. Calls made from then on find parts_ set.
    startOwnThread(thread_, threadAnchor_, kLinkThreadName,
                   [this, &makeParts] { parts_ = makeParts(machineClock(), nullptr); });
    // The link's thread must end while the application's event machinery still runs.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SyncEngine::stop);
}

// May be called again, as at quit and then from the destructor: without parts it does nothing.
void SyncEngine::stop() {
    if (!parts_) return;
    if (thread_) {
        // The reset is handed over instead of being called here, so that the parts end on the
        // link's thread, where they were made.
        endOwnThread(thread_, threadAnchor_, *parts_->toLink, [this] { parts_.reset(); });
    } else {
        parts_.reset();
    }
}

// Without a started link the call is dropped, not kept for later. A configure before start, for
// example, changes the recorded values and emits, but the core does not hear of it.
void SyncEngine::onLinkThread(std::function<void(SyncEngineCore&)> call) {
    if (!parts_) return;
    parts_->toLink->post([core = parts_->core.get(), call = std::move(call)] { call(*core); });
}

void SyncEngine::configure(bool enabled, const QString& interfaceName) {
    enabled_ = enabled;
    interfaceName_ = interfaceName;
    emit configurationChanged();
    onLinkThread([enabled, interfaceName](SyncEngineCore& core) { core.configure(enabled, interfaceName); });
}

void SyncEngine::clearLostNotice() {
    onLinkThread([](SyncEngineCore& core) { core.clearLostNotice(); });
}

void SyncEngine::send(const SyncMessage& message) {
    onLinkThread([message](SyncEngineCore& core) { core.send(message); });
}

void SyncEngine::reannounceHello() {
    onLinkThread([](SyncEngineCore& core) { core.reannounceHello(); });
}

void SyncEngine::beginPairing(const SyncPeerCandidate& candidate) {
    onLinkThread([candidate](SyncEngineCore& core) { core.beginPairing(candidate); });
}

void SyncEngine::beginPairing(const QString& host, quint16 port) {
    onLinkThread([host, port](SyncEngineCore& core) { core.beginPairing(host, port); });
}

void SyncEngine::unpair() {
    onLinkThread([](SyncEngineCore& core) { core.unpair(); });
}

void SyncEngine::rePair() {
    onLinkThread([](SyncEngineCore& core) { core.rePair(); });
}

void SyncEngine::replaceUnreadablePairingFile() {
    onLinkThread([](SyncEngineCore& core) { core.replaceUnreadablePairingFile(); });
}

QList<SyncEngine::Interface> SyncEngine::availableInterfaces() {
    QList<Interface> interfaces;
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
        const auto flags = candidate.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            interfaces.append({candidate.name(), entry.ip().toString()});
            // One row for each interface: with one IPv6 and two IPv4 entries, the first IPv4
            // address is listed. An interface without IPv4 gives no row.
            break;
        }
    }
    return interfaces;
}

QString SyncEngine::localBundleVersion() { return QStringLiteral(ORVELO_SYNC_BUNDLE_VERSION); }

// Uses the text built into the program. The core gets its number by the same rule from
// LinkServices::bundleVersion, so the two agree only when start was given the same text.
qint64 SyncEngine::localBuildNumber() { return SyncLinkRules::buildNumberFrom(localBundleVersion()); }

void SyncEngine::setLinkState(SyncLinkState state) {
    if (linkState_ == state) return;
    linkState_ = state;
    emit linkStateChanged();
}

void SyncEngine::setPairing(std::optional<SyncPairing> pairing) {
    // Compared before the move, which would leave nothing dependable to compare.
    if (pairing == pairing_) return;
    pairing_ = std::move(pairing);
    emit pairingChanged();
}

void SyncEngine::setPeerMirroring(bool mirroring) {
    if (peerMirroring_ == mirroring) return;
    peerMirroring_ = mirroring;
    emit peerChanged();
}

void SyncEngine::setPeerBuild(qint64 build) {
    if (peerBuild_ == build) return;
    peerBuild_ = build;
    emit peerChanged();
}

void SyncEngine::setPeerOutputKind(const QString& kind) {
    if (peerOutputKind_ == kind) return;
    peerOutputKind_ = kind;
    emit peerChanged();
}

// Writes the fields directly instead of through the setters, so one hello gives one peerChanged. A
// missing or zero clock port keeps the port known so far.
void SyncEngine::applyHello(const SyncMessage::Hello& hello, bool linkWasConnected) {
    peerBuild_ = hello.build;
    peerOutputKind_ = hello.outputKind;
    if (hello.clockPort && *hello.clockPort != 0) peerClockPort_ = *hello.clockPort;
    emit peerChanged();
    // A repeated hello carries the clock port the peer learnt late.
    if (linkWasConnected && hooks_.refreshClockTarget) hooks_.refreshClockTarget();
}

// An optional value the peer leaves out falls back to its default, not to the last one heard:
// without mirroring in the heartbeat, peerMirroring_ becomes false.
void SyncEngine::applyHeartbeat(const SyncMessage::Heartbeat& heartbeat) {
    peerOutputKind_ = heartbeat.outputKind;
    if (peerOutput_ != heartbeat.output) peerOutput_ = heartbeat.output;
    const QStringList overrides = heartbeat.settingsOverrides.value_or(QStringList());
    if (peerSettingsOverrides_ != overrides) peerSettingsOverrides_ = overrides;
    const QStringList attention = heartbeat.settingsAttention.value_or(QStringList());
    if (peerSettingsAttention_ != attention) peerSettingsAttention_ = attention;
    peerIsPlaying_ = heartbeat.isPlaying;
    peerGenlock_ = heartbeat.genlock.value_or(QStringLiteral("n/a"));
    peerMirroring_ = heartbeat.mirroring.value_or(false);
    emit peerChanged();

    // Only a Backup follows its peer from here on; a Primary keeps its own delay.
    if (!isPairedBackup()) return;
    if (heartbeat.behindSec && hooks_.backupDelaySec && hooks_.setBackupDelaySec) {
        // Taken as the setting itself would be, so that no peer's number moves plays beyond it.
        const double behind = std::clamp(*heartbeat.behindSec, kShortestBackupDelaySec, kLongestBackupDelaySec);
        // Differences up to a millisecond are left alone, so a steady delay is not set again at
        // each heartbeat. Within the limits and with 2.0 s set, 2.0005 changes nothing and 2.002
        // is adopted. A NaN passes the clamp but fails this comparison, so it is not set.
        if (std::abs(behind - hooks_.backupDelaySec()) > 0.001) hooks_.setBackupDelaySec(behind);
    }
    // A missing clockHealthy hook counts as unhealthy. The refresh is repeated with each heartbeat
    // until the clock reports healthy.
    const bool clockHealthy = hooks_.clockHealthy && hooks_.clockHealthy();
    if (!clockHealthy && hooks_.refreshClockTarget) hooks_.refreshClockTarget();
}

void SyncEngine::askPairingQuestion(const SyncPairingQuestion& question, quint64 token) {
    if (!hooks_.presenter) {
        // Nobody to ask: a pairing no operator accepted never completes.
        onLinkThread([token](SyncEngineCore& core) { core.answerPairing(token, false); });
        return;
    }
    // The answer may come much later. It carries the token of its question back to the core, and
    // is dropped if the link has stopped by then.
    hooks_.presenter->ask(question, [this, token](bool accepted) {
        onLinkThread([token, accepted](SyncEngineCore& core) { core.answerPairing(token, accepted); });
    });
}

void SyncEngine::withdrawPairingQuestion() {
    if (hooks_.presenter) hooks_.presenter->withdraw();
}

}  // namespace orvelo
