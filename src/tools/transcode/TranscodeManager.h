#pragma once

// Converts playlist clips to ProRes movies beside their sources, one after another on a
// worker thread of its own, and switches each row to its new movie. Publishes the run's
// progress and a status text per row, which the transcode window shows, and the rows the
// playlist badges: the one converting and those switched since the operator's last action.
// Main thread; every published change is made there and announced by `changed`.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "core/ThreadHandOff.h"
#include "model/PlaylistItem.h"
#include "tools/transcode/TranscodeFrameRate.h"
#include "tools/transcode/TranscodePipeline.h"
#include "tools/transcode/TranscodePreset.h"
#include "tools/transcode/TranscodeResolution.h"

namespace orvelo {

class PlaylistManager;
class ProjectManager;

class TranscodeManager final : public QObject {
    Q_OBJECT
public:
    // The status texts of a row.
    static const QString kWaiting;           // "Waiting…"
    static const QString kTranscoding;       // "Transcoding…"
    static const QString kReplaced;          // "✓ Replaced"
    static const QString kSavedNotSwitched;  // "Transcoded — file saved, playlist not updated"
    static const QString kCancelled;         // "Cancelled"
    static const QString kFailedPrefix;      // "Failed: "

    // What converts one file; the pipeline unless a test gives its own.
    using Conversion = std::function<std::optional<QString>(const TranscodeRequest&, const std::atomic<bool>&,
                                                            const TranscodeProgress&)>;

    explicit TranscodeManager(QObject* parent = nullptr, Conversion conversion = transcodeMovie);
    // Cancels a run in progress and waits for its worker.
    ~TranscodeManager() override;
    TranscodeManager(const TranscodeManager&) = delete;
    TranscodeManager& operator=(const TranscodeManager&) = delete;

    // The main window's playlist and project, whose rows a finished movie switches; kept
    // weakly. Set each time the transcode window is shown.
    void setPlaylist(PlaylistManager* playlist);
    void setProject(ProjectManager* project);

    bool isRunning() const { return isRunning_; }
    // The id the row being converted had when the run started; none when idle.
    const std::optional<QUuid>& currentItemID() const { return currentItemID_; }
    // 0…1 of the row being converted.
    double currentProgress() const { return currentProgress_; }
    // Rows handed to the current or last run, and those of them whose movie was written.
    int queuedCount() const { return queuedCount_; }
    int finishedCount() const { return finishedCount_; }
    // Status of every row ever queued, under the id it had when it was queued.
    const QHash<QUuid, QString>& statusByItem() const { return statusByItem_; }
    // New ids of the rows switched to a movie since the last clearCompletedBadges().
    const QSet<QUuid>& recentlyCompletedIDs() const { return recentlyCompletedIDs_; }

    // The row the transcode window is to tick when it next looks; the manager never reads it.
    const std::optional<QUuid>& pendingPreselectID() const { return pendingPreselectID_; }
    void setPendingPreselectID(const std::optional<QUuid>& id);

    // The window's Cancel: the row converting ends "Cancelled" and its movie is deleted, the
    // rows after it are not opened. Stays set until the next start.
    void requestCancel() { cancelRequested_.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return cancelRequested_.load(std::memory_order_relaxed); }

    // Converts `items` in order with the options given. Refused, changing nothing, while a
    // run is in progress or for an empty list.
    void start(const QList<PlaylistItem>& items, TranscodePreset preset, TranscodeResolution resolution,
               TranscodeFrameRate frameRate);
    void clearCompletedBadges();

signals:
    // Any published value changed.
    void changed();
    void pendingPreselectIDChanged();
    // The row switched to its movie is the one loaded in the player: cue it again.
    void reloadCurrentClipRequested();

private:
    struct Row;
    struct Options;
    // The run on the worker thread: every row in turn, each change posted to the main thread.
    void convertRows(const QList<Row>& rows, const Options& options);
    void convertRow(const Row& row, const Options& options);
    void post(std::function<void()> change);
    // Worker thread: the converting row's progress, coalesced.
    void postProgress(double fraction);

    bool replaceInPlaylist(const QUuid& oldItemID, const QString& sourcePath, const QString& newPath,
                           const VideoFileInfo& newInfo);
    void setStatus(const QUuid& id, const QString& status);
    void setProgress(double fraction);
    void finishRun();

    Conversion conversion_;
    QPointer<PlaylistManager> playlist_;
    QPointer<ProjectManager> project_;

    bool isRunning_ = false;
    std::optional<QUuid> currentItemID_;
    double currentProgress_ = 0.0;
    int queuedCount_ = 0;
    int finishedCount_ = 0;
    std::optional<QUuid> pendingPreselectID_;
    QHash<QUuid, QString> statusByItem_;
    QSet<QUuid> recentlyCompletedIDs_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<double> latestProgress_{0.0};
    std::atomic<bool> progressPosted_{false};

    // Changes of the worker reach the main thread through it, in order; dropped with it.
    ThreadHandOff* mainThread_;
    std::thread worker_;
};

}  // namespace orvelo
