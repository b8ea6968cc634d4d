/*
 * Connects the mirror to the link and carries out what follows when the link comes up or goes
 * down. Hooks placed on the engine's providers post through toMain_ to the main thread, where
 * handle, linkCameUp or linkWentDown runs. install() has to come before attach(), because attach()
 * needs the engine to place those hooks. Link-up pushes the project and starts the timing stack;
 * link-down stops the stack and puts a following Backup under local control. The heartbeat's
 * revision crosses threads through the atomic reportedRev_, which is republished when the role
 * changes or a revision is applied.
 */
#include "sync/SyncMirror.h"

#include "core/ThreadHandOff.h"
#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "settings/AppSettings.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncScheduler.h"
#include "sync/media/SyncMedia.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace orvelo {

namespace {

constexpr auto kTimingActivity = "ORVELO Primary/Backup timing";

// The host of "host:port" (the pairing's last endpoint); "" without one.
QString endpointHost(const std::optional<SyncPairing>& pairing) {
    if (!pairing || !pairing->lastEndpoint) return {};
    const QString& endpoint = *pairing->lastEndpoint;
    const qsizetype colon = endpoint.indexOf(QLatin1Char(':'));
    // The cut is at the first colon: "studio:7000" has it at 6 and gives "studio", while "studio"
    // alone is returned whole.
    return colon < 0 ? endpoint : endpoint.left(colon);
}

}  // namespace

// The unpaired time base is set here too, so services_.time is usable before install().
SyncMirror::SyncMirror() : toMain_(std::make_unique<ThreadHandOff>()) { services_.time = unpairedTimeBase(); }

// The hooks go first because they hold a raw pointer to toMain_, which dies with this object. The
// tasks are cancelled because the mark tick's callback captures this.
SyncMirror::~SyncMirror() {
    removeLinkHooks();
    if (pushDebounce_ != 0) appScheduler().cancel(pushDebounce_);
    if (markTick_ != 0) appScheduler().cancel(markTick_);
}

SyncMirror& SyncMirror::shared() {
    // Never deleted, so the destructor does not run for this instance at exit; the last write to
    // disk hangs on aboutToQuit instead.
    static SyncMirror* instance = new SyncMirror;
    return *instance;
}

void SyncMirror::install(SyncMirrorServices services) {
    services_ = std::move(services);
    if (!services_.time.localNowNs) services_.time = unpairedTimeBase();
    if (services_.settings) effectiveBehindSec_ = services_.settings->syncBackupDelaySec.value();
    // The mirrored project is written once more as the program quits, with the media
    // resolved since the last push.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &SyncMirror::persistLatestOnQuit, Qt::UniqueConnection);
    }
}

bool SyncMirror::isPrimary() const { return services_.engine && services_.engine->isPairedPrimary(); }

bool SyncMirror::isBackup() const { return services_.engine && services_.engine->isPairedBackup(); }

bool SyncMirror::linkIsConnected() const {
    return services_.engine && services_.engine->linkState() == SyncLinkState::connected;
}

void SyncMirror::attach(PlaylistManager& playlist, ProjectManager& project) {
    playlist_ = &playlist;
    project_ = &project;
    // A second attach() drops the earlier connections first, so a change in the old playlist or
    // project no longer reaches projectWillChange.
    for (const QMetaObject::Connection& connection : std::as_const(changeConnections_)) disconnect(connection);
    changeConnections_ = {
        connect(&playlist, &PlaylistManager::itemsChanged, this, &SyncMirror::projectWillChange),
        connect(&project, &ProjectManager::currentProjectChanged, this, &SyncMirror::projectWillChange),
        connect(&project, &ProjectManager::hasUnsavedChangesChanged, this, &SyncMirror::projectWillChange),
    };
    installLinkHooks();
    runLinkUpIfConnected();
    // Once more on a later turn of the loop: the link may come up while the window settles.
    QTimer::singleShot(0, this, &SyncMirror::runLinkUpIfConnected);
}

void SyncMirror::runLinkUpIfConnected() {
    // linkCameUp sets the flag and linkWentDown clears it, so the immediate call and the one on a
    // later turn run the link-up actions at most once between them.
    if (linkUpHandled_ || !linkIsConnected()) return;
    log::line("SYNC-MIRROR", "link was up before the main view: running link-up actions now");
    linkCameUp();
}

void SyncMirror::installLinkHooks() {
    if (!services_.engine || hooksInstalled_) return;
    hooksInstalled_ = true;
    SyncLocalProviders& providers = services_.engine->providers();
    // The hooks run on the link's thread, so they use this raw pointer and leave self alone until
    // the posted closure runs on the main thread. There the QPointer tells whether the mirror
    // still exists.
    ThreadHandOff* toMain = toMain_.get();
    QPointer<SyncMirror> self(this);
    providers.setOnMessage([toMain, self](const SyncMessage& message) {
        toMain->post([self, message] {
            if (self) self->handle(message);
        });
    });
    providers.setOnConnected([toMain, self] {
        toMain->post([self] {
            if (self) self->linkCameUp();
        });
    });
    providers.setOnLost([toMain, self] {
        toMain->post([self] {
            if (self) self->linkWentDown();
        });
    });
    // Holds its own share of the atomic, so the heartbeat gets its number without touching the
    // mirror from another thread.
    providers.setProjectRev([rev = reportedRev_]() -> std::optional<qint64> { return rev->load(); });
    // The role decides which revision the heartbeat reports.
    connect(services_.engine, &SyncEngine::pairingChanged, this, &SyncMirror::publishReportedRev);
    publishReportedRev();
}

void SyncMirror::removeLinkHooks() {
    if (!hooksInstalled_ || !services_.engine) return;
    // Under the link's hook lock: once these return no hook of ours is running.
    SyncLocalProviders& providers = services_.engine->providers();
    providers.setOnMessage(nullptr);
    providers.setOnConnected(nullptr);
    providers.setOnLost(nullptr);
    providers.setProjectRev(nullptr);
    hooksInstalled_ = false;
}

// A Primary reports what it sent; a Backup, or a machine without a pairing, what it applied. Call
// this after a change of role or of either revision, or the heartbeat keeps the old number.
void SyncMirror::publishReportedRev() { reportedRev_->store(isPrimary() ? lastSentRev_ : lastAppliedRev_); }

void SyncMirror::setLastAppliedRev(qint64 rev) {
    lastAppliedRev_ = rev;
    publishReportedRev();
    emit revisionsChanged();
}

void SyncMirror::linkCameUp() {
    linkUpHandled_ = true;
    // From 0, a push of any positive revision counts as newer in apply's retry check, even when
    // the Primary now counts lower than before.
    if (isBackup()) setLastAppliedRev(0);
    // With the hash forgotten and force set, the project goes out on each link-up even if it is
    // the one last pushed.
    lastPushedHash_.reset();
    pushIfPrimary(true, false);
    if (isPrimary() && services_.media) services_.media->startHealTimer();
    startTimingStack();
}

void SyncMirror::linkWentDown() {
    linkUpHandled_ = false;
    stopTimingStack();
    // A following Backup keeps playing on its own and offers to follow again.
    if (isBackup() && !localControl_) {
        setLocalControl(true);
        setRejoinPending(true);
    }
}

// May be called while already running: the clock is started again with the current endpoint, but
// the mark tick and the sleep hold are guarded so that neither is taken twice.
void SyncMirror::startTimingStack() {
    if (!services_.engine || !services_.engine->pairing()) return;
    const SyncPairing& pairing = *services_.engine->pairing();
    if (services_.clock) {
        services_.clock->start(pairing.role, endpointHost(pairing), services_.engine->peerClockPort(),
                               services_.syncInterface ? services_.syncInterface() : QString());
    }
    if (services_.scheduler) services_.scheduler->start();
    if (pairing.role == SyncRole::primary && services_.drift) services_.drift->startBeacons();
    if (markTick_ == 0) scheduleMarkTick();
    if (!timingStackRunning_ && services_.holdTimingActivity) services_.holdTimingActivity(true);
    timingStackRunning_ = true;
}

void SyncMirror::stopTimingStack() {
    if (services_.media) services_.media->stop();
    if (services_.drift) services_.drift->stopBeacons();
    // The id is zeroed as it is cancelled; startTimingStack schedules a new tick only when it
    // finds 0.
    if (markTick_ != 0) appScheduler().cancel(std::exchange(markTick_, 0));
    if (services_.clock) services_.clock->stop();
    // Relayed actions not run yet are dropped with the scheduler's list.
    if (services_.scheduler) services_.scheduler->stop();
    if (timingStackRunning_ && services_.holdTimingActivity) services_.holdTimingActivity(false);
    timingStackRunning_ = false;
}

void SyncMirror::scheduleMarkTick() {
    markTick_ = appScheduler().schedule(kMarkPeriod, [this] {
        // The id is spent once the task runs. The next tick is armed before the step, so if the
        // step stops the timing stack, stopTimingStack finds the new id and cancels it; armed
        // afterwards, the tick would outlive the stack.
        markTick_ = 0;
        scheduleMarkTick();
        frameMarkStep();
    });
}

void SyncMirror::refreshClockTarget() {
    // A connected link implies an engine, which is why it is used here without its own null check.
    if (!linkIsConnected() || !services_.engine->pairing() || !services_.clock) return;
    const SyncPairing& pairing = *services_.engine->pairing();
    const QString host = endpointHost(pairing);
    // Without a host the running clock keeps its present target.
    if (host.isEmpty()) return;
    services_.clock->start(pairing.role, host, services_.engine->peerClockPort(),
                           services_.syncInterface ? services_.syncInterface() : QString());
}

void SyncMirror::pairingEstablished() {
    toMain_->post([self = QPointer<SyncMirror>(this)] {
        if (!self) return;
        // A new pair starts unmirrored, until the Primary's operator asks the Backup to follow.
        self->setLocalControl(true);
        self->setRejoinPending(false);
        self->setFollowBlocked(std::nullopt);
        // Forgets the former pair's project, so neither reapplyAfterMediaLanded nor
        // persistLatestOnQuit brings it back.
        self->lastAppliedPush_.reset();
        self->appliedDocKey_.reset();
        self->builtRows_.reset();
        self->healedResolution_.reset();
    });
}

void SyncMirror::sendAck(qint64 rev, bool ok, std::optional<QString> detail) {
    if (services_.send) services_.send(SyncMessage{SyncMessage::ProjectAck{rev, ok, std::move(detail)}});
}

std::int64_t SyncMirror::takePendingPlayGateNs() { return std::exchange(pendingPlayGateNs_, 0); }

std::int64_t SyncMirror::takePendingSeekGateNs() { return std::exchange(pendingSeekGateNs_, 0); }

void SyncMirror::setFollowBlocked(std::optional<QString> reason) {
    if (followBlocked_ == reason) return;
    followBlocked_ = std::move(reason);
    emit followBlockedChanged();
}

void SyncMirror::setLocalControl(bool local) {
    // Setting the state already held returns here, so a held relay survives and no signal is sent.
    if (localControl_ == local) return;
    localControl_ = local;
    // What the Primary sent before this machine stopped following is not run when it follows again.
    heldRelay_.reset();
    emit localControlChanged();
}

void SyncMirror::setRejoinPending(bool pending) {
    if (rejoinPending_ == pending) return;
    rejoinPending_ = pending;
    emit rejoinPendingChanged();
}

}  // namespace orvelo
