/*
 * Holds the threading frame of the media work: starting and ending the media thread, passing steps
 * to it and results back, and running its timers. Main-thread state reaches the media thread as a
 * View, a copy that refreshView rebuilds whenever a setting or the link changes. Results go the
 * other way through the publish methods, which post a change that writes the fields on the main
 * thread and then signals. install must come first, since it creates both hand-offs.
 */
#include "sync/media/SyncMedia.h"

#include "core/LoopScheduler.h"
#include "core/OwnThread.h"
#include "core/ThreadHandOff.h"
#include "log/Log.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/media/CopyRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>

namespace orvelo {

namespace {

constexpr const char* kMediaThreadName = "orvelo.sync.media";

}  // namespace

SyncMedia::SyncMedia() = default;

SyncMedia::~SyncMedia() { shutDown(); }

SyncMedia& SyncMedia::shared() {
    static SyncMedia instance;
    return instance;
}

void SyncMedia::install(SyncMediaServices services) {
    // A second call changes nothing: the first services stay and the signals are not connected
    // twice.
    if (thread_) return;
    services_ = std::move(services);
    toMain_ = std::make_unique<ThreadHandOff>(this);
    startOwnThread(thread_, threadAnchor_, kMediaThreadName, [this] {
        toMedia_ = std::make_unique<ThreadHandOff>();
        pumpTimer_ = std::make_unique<LoopScheduler>(threadAnchor_.get());
    });
    if (services_.settings) {
        for (const SettingBase* setting : std::initializer_list<const SettingBase*>{
                 &services_.settings->syncShowFolderPath, &services_.settings->syncRemoteShowFolderPath})
            connect(setting, &SettingBase::changed, this, &SyncMedia::refreshView);
    }
    if (SyncEngine* engine = services_.engine) {
        connect(engine, &SyncEngine::pairingChanged, this, &SyncMedia::refreshView);
        connect(engine, &SyncEngine::linkStateChanged, this, &SyncMedia::refreshView);
        connect(engine, &SyncEngine::peerChanged, this, &SyncMedia::refreshView);
    }
    // No signal has reported the present state yet, so the first view is filled by hand.
    refreshView();
    // The media thread must end while the application's event machinery still runs.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SyncMedia::shutDown);
}

void SyncMedia::shutDown() {
    // Reached from both aboutToQuit and the destructor, so having no thread to end must be
    // harmless.
    if (!thread_) return;
    endOwnThread(thread_, threadAnchor_, *toMedia_, [this] {
        run_.reset();
        queuedRuns_.clear();
        // Running timers go on their own thread: the anchor that holds them is freed elsewhere.
        delete std::exchange(healTimer_, nullptr);
        delete std::exchange(sweepTimer_, nullptr);
        pumpTimer_.reset();
        toMedia_.reset();
    });
}

void SyncMedia::waitForMediaThread() {
    if (!thread_) return;
    // Shared with the step, which may still be leaving when the wait returns.
    struct Reached {
        std::mutex mutex;
        std::condition_variable arrived;
        bool done = false;
    };
    const auto reached = std::make_shared<Reached>();
    onMediaThread([reached] {
        std::lock_guard lock(reached->mutex);
        reached->done = true;
        reached->arrived.notify_all();
    });
    std::unique_lock lock(reached->mutex);
    // The flag is tested under the lock before sleeping, so a step that ran first is not missed
    // and a spurious wake-up does not end the wait.
    reached->arrived.wait(lock, [&] { return reached->done; });
}

SyncMedia::View SyncMedia::view() const {
    std::lock_guard lock(viewMutex_);
    return view_;
}

void SyncMedia::refreshView() {
    View fresh;
    if (services_.settings) fresh.remoteShowFolder = services_.settings->syncRemoteShowFolderPath.value();
    if (services_.folderPlaces) fresh.places = services_.folderPlaces();
    if (const SyncEngine* engine = services_.engine) {
        fresh.primary = engine->isPairedPrimary();
        fresh.connected = engine->linkState() == SyncLinkState::connected;
        fresh.peerPlaying = engine->peerIsPlaying();
    }
    // Locked only for the swap: the settings and the link are read beforehand, so a media step
    // calling view() hardly waits.
    std::lock_guard lock(viewMutex_);
    view_ = std::move(fresh);
}

void SyncMedia::onMediaThread(std::function<void()> step) {
    // Without a media thread, before install or after shutDown, the step is dropped silently.
    if (toMedia_) toMedia_->post(std::move(step));
}

void SyncMedia::onMainThread(std::function<void()> change) { toMain_->post(std::move(change)); }

void SyncMedia::sendToPeer(SyncMessage message) {
    onMainThread([this, message = std::move(message)] {
        if (services_.send) services_.send(message);
    });
}

// The local state is asked live, the peer's comes from the last refreshed view.
bool SyncMedia::anyPlaying() const {
    const bool localPlaying = services_.engine && services_.engine->providers().isPlaying();
    return localPlaying || view().peerPlaying;
}

// With four files, one done and the next half copied, (1 + 0.5) / 4 gives 0.375.
double SyncMedia::overallProgress() const {
    if (totalFiles_ < 1) return 0;
    // The finished run publishes its last file's fraction as 1 beside every file done, and a
    // source that grew since the manifest passes 1: the whole never does.
    return std::clamp((doneFiles_ + currentFileProgress_) / totalFiles_, 0.0, 1.0);
}

void SyncMedia::clearWriteAccessProblem() {
    if (!writeAccessProblem_) return;
    writeAccessProblem_.reset();
    emit writeAccessProblemChanged();
}

void SyncMedia::publishProgress(int total, int done, const QString& name, double fraction) {
    // All four values travel in one change, so a listener never sees a new count beside an old
    // file name.
    onMainThread([this, total, done, name, fraction] {
        totalFiles_ = total;
        doneFiles_ = done;
        currentFileName_ = name;
        currentFileProgress_ = fraction;
        emit progressChanged();
    });
}

void SyncMedia::publishScan(const media::ShareCheck& check) {
    // Taken by value, because the caller's check may be gone or changed by the time the main
    // thread runs this.
    onMainThread([this, presence = check.presence, found = check.found, missing = int(check.missing.size())] {
        scanFound_ = found;
        scanMissing_ = missing;
        // Tells a scan that found nothing from no scan at all; both leave the counts at 0.
        scanRan_ = true;
        emit scanChanged();
        backupPresence_ = presence;
        emit presenceChanged();
    });
}

void SyncMedia::publishCopyProblem(std::optional<QString> problem) {
    onMainThread([this, problem = std::move(problem)] {
        if (copyProblem_ == problem) return;
        copyProblem_ = problem;
        emit copyProblemChanged();
    });
}

void SyncMedia::startHealTimer() {
    // A QTimer has to be created and started on the thread it fires on, hence a step.
    onMediaThread([this] {
        if (!healTimer_) {
            healTimer_ = new QTimer(threadAnchor_.get());
            // The timer is its own context, so the tick runs on the media thread; with `this` as
            // context Qt would deliver it on the thread SyncMedia lives on. Deleting the timer
            // also ends the connection.
            connect(healTimer_, &QTimer::timeout, healTimer_, [this] { healTick(); });
            healTimer_->start(services_.healPeriod);
        }
        if (!sweepTimer_) {
            sweepTimer_ = new QTimer(threadAnchor_.get());
            connect(sweepTimer_, &QTimer::timeout, sweepTimer_, [this] { sweepRemotePresence(); });
            sweepTimer_->start(services_.sweepPeriod);
        }
    });
}

void SyncMedia::stop() {
    // Queued like any other step, so steps asked before it still run first.
    onMediaThread([this] {
        // Left null, so that the next startHealTimer creates a new timer.
        delete std::exchange(healTimer_, nullptr);
        delete std::exchange(sweepTimer_, nullptr);
        lastSweepPresence_.clear();
    });
}

void SyncMedia::reconnectShare(const QString& path) {
    const QFileInfo place(path);
    // A path that no longer exists is no directory either, so its parent is opened:
    // "/Volumes/Share/a.mov" gives "/Volumes/Share".
    const QString folder = place.isDir() ? place.absoluteFilePath() : place.absolutePath();
    if (services_.openFolder && services_.openFolder(QUrl::fromLocalFile(folder))) return;
    log::line("SYNC-MEDIA", log::format("cannot open %s in a file manager here — mount the share again by hand",
                                        log::outsideText(folder.toStdString()).c_str()));
}

}  // namespace orvelo
