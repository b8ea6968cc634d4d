#pragma once

// The Backup's media: the Primary describes its project's files by content fingerprint in a
// manifest, the Backup finds each on its own disks and reports what it lacks, and the Primary
// copies what is missing into the Backup's shared show folder, paced by playback.
//
// All file work runs on the media thread "orvelo.sync.media", one step at a time in the
// order asked, and every field that is not published belongs to it. Published fields are
// written on the main thread only, by calls handed over from the media thread, so a view may
// see a count a moment after the media thread changed it. Every operation is called on the
// main thread and returns at once.

#include "sync/media/ShareScan.h"
#include "sync/mirror/MirrorFolders.h"
#include "sync/model/SyncMessage.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QThread;
class QTimer;

namespace orvelo {

class AppSettings;
class LoopScheduler;
class SyncEngine;
class ThreadHandOff;

namespace media {
class FileNameSearch;
struct CopyRun;
}  // namespace media

// What the media work needs of its neighbours; start-up installs the application's own, a
// test its own.
struct SyncMediaServices {
    // The link's published state (main thread) and the local playing state (any thread).
    SyncEngine* engine = nullptr;
    // The show folder settings; discovery writes the local one. Main thread.
    AppSettings* settings = nullptr;
    // Sends one message to the peer; main thread.
    std::function<void(const SyncMessage&)> send;
    // Where this machine keeps its mirrored projects; main thread.
    std::function<MirrorFolderPlaces()> folderPlaces;
    // The resolution of a manifest pass on the Backup (its key), main thread.
    std::function<void(const QByteArray& resolution)> mediaResolved;
    // Opens a folder in the file manager; false when there is none.
    std::function<bool(const QUrl& folder)> openFolder;
    // Finds files by name for the Backup's show-folder discovery; the bounded walk when unset.
    std::shared_ptr<const media::FileNameSearch> search;
    // This user's home folder; QDir::homePath() when empty.
    QString home;
    // The re-offer and presence-sweep periods.
    std::chrono::milliseconds healPeriod{20000};
    std::chrono::milliseconds sweepPeriod{3000};
};

class SyncMedia : public QObject {
    Q_OBJECT
public:
    // A clip row's identifier (upper-case UUID text) and its file.
    using ClipFile = std::pair<QString, QUrl>;

    SyncMedia();
    ~SyncMedia() override;

    static SyncMedia& shared();

    // Once, before any other call: starts the media thread.
    void install(SyncMediaServices services);
    // Ends the media thread (at quit; a copy in progress leaves no part file behind).
    void shutDown();

    // Primary, on each project push: the clip rows' files, then the manifest made of them.
    void rememberURLs(const std::vector<ClipFile>& items);
    void offerManifest(const QString& projectName, const std::vector<ClipFile>& items);
    // Primary, link up: re-offers every heal period and sweeps the share's presence.
    void startHealTimer();
    // Link down or teardown: both timers stop.
    void stop();
    // Backup: resolves the manifest's files, writes the mirror map and reports.
    void handleManifest(const SyncMessage::MediaManifest& manifest);
    // Primary: the Backup's report.
    void handleResolvedReport(const SyncMessage::ResolvedReport& report);
    // Primary: the remote show folder was chosen or cleared.
    void remoteFolderChanged();

    // Primary: copies into the remote show folder what the last scan found missing; every
    // file of the manifest, overwriting; one clip row's file.
    void copyMissing();
    void replaceAllOnRemote();
    void copyToBackup(const QString& uuid, const QUrl& url);
    // Primary: checks the remote show folder again by content.
    void rescanRemote();
    // Opens the folder holding the share in the file manager, so the operator can mount it
    // again with write access.
    void reconnectShare(const QString& path);

    // Returns once every step asked before it has run (tests, and quitting in order).
    void waitForMediaThread();

    // Published, main thread.
    int totalFiles() const { return totalFiles_; }
    int doneFiles() const { return doneFiles_; }
    const QString& currentFileName() const { return currentFileName_; }
    double currentFileProgress() const { return currentFileProgress_; }
    bool isSyncing() const { return totalFiles_ > 0 && doneFiles_ < totalFiles_; }
    double overallProgress() const;
    int scanFound() const { return scanFound_; }
    int scanMissing() const { return scanMissing_; }
    bool scanRan() const { return scanRan_; }
    const std::optional<QString>& writeAccessProblem() const { return writeAccessProblem_; }
    void clearWriteAccessProblem();
    // Why the last copy run could not land a file ("Could not copy a.mov: No space left on
    // device (…)"); cleared when a new run starts.
    const std::optional<QString>& copyProblem() const { return copyProblem_; }
    // Clip identifier → its file is on the Backup; a clip without an entry shows neither.
    const QHash<QString, bool>& backupPresence() const { return backupPresence_; }
    int backupReportPresent() const { return backupReportPresent_; }
    int backupReportMissing() const { return backupReportMissing_; }
    bool backupReportRan() const { return backupReportRan_; }

signals:
    void progressChanged();
    void scanChanged();
    void presenceChanged();
    void reportChanged();
    void writeAccessProblemChanged();
    void copyProblemChanged();

private:
    // What the media thread reads of the main thread's state, kept current from it.
    struct View {
        QString remoteShowFolder;
        MirrorFolderPlaces places;
        bool primary = false;
        bool connected = false;
        bool peerPlaying = false;
    };

    View view() const;
    void refreshView();
    void onMediaThread(std::function<void()> step);
    void onMainThread(std::function<void()> change);
    // The link's entry points belong to the main thread, where the link is also stopped.
    void sendToPeer(SyncMessage message);
    void publishProgress(int total, int done, const QString& name, double fraction);
    void publishScan(const media::ShareCheck& check);
    void publishCopyProblem(std::optional<QString> problem);

    // Media thread.
    void offer(const QString& projectName, const std::vector<ClipFile>& items);
    // The pass that follows a discovery looks for no show folder again, whatever the places say.
    void resolve(const SyncMessage::MediaManifest& manifest, bool mayDiscover);
    void healTick();
    void checkRemoteShowFolder(const SyncMessage::MediaManifest& manifest);
    void sweepRemotePresence();
    bool remoteWriteGate();
    void startRun(media::CopyList list);
    void remoteCopyNext();
    void pump();
    void finishFile();
    // The file failed: reported, the share keeps its old file, the run goes on.
    void abandonFile();
    void nextFile();
    void endRun();
    bool runGoing() const { return doneQ_ < totalQ_; }
    bool anyPlaying() const;

    SyncMediaServices services_;
    mutable std::mutex viewMutex_;
    View view_;  // guarded by viewMutex_

    QThread* thread_ = nullptr;
    std::unique_ptr<QObject> threadAnchor_;
    std::unique_ptr<ThreadHandOff> toMedia_;
    std::unique_ptr<ThreadHandOff> toMain_;

    // Published.
    int totalFiles_ = 0;
    int doneFiles_ = 0;
    QString currentFileName_;
    double currentFileProgress_ = 0;
    int scanFound_ = 0;
    int scanMissing_ = 0;
    bool scanRan_ = false;
    std::optional<QString> writeAccessProblem_;
    std::optional<QString> copyProblem_;
    QHash<QString, bool> backupPresence_;
    int backupReportPresent_ = 0;
    int backupReportMissing_ = 0;
    bool backupReportRan_ = false;

    // Media thread.
    std::unique_ptr<LoopScheduler> pumpTimer_;
    QTimer* healTimer_ = nullptr;
    QTimer* sweepTimer_ = nullptr;
    std::optional<SyncMessage::MediaManifest> lastManifest_;
    QHash<QString, QString> manifestPaths_;
    QString lastRemoteCheckKey_;
    QHash<QString, bool> lastSweepPresence_;
    media::CopyList remoteMissing_;
    QHash<QString, bool> lastBackupReport_;
    int totalQ_ = 0;
    int doneQ_ = 0;
    std::unique_ptr<media::CopyRun> run_;
    // Copies asked for while a run goes, each started as its own run when the one before ends.
    std::deque<media::CopyList> queuedRuns_;
};

}  // namespace orvelo
