/*
 * Runs playlist rows through a conversion on a worker thread and carries each outcome back to the
 * main thread. `start` copies what it needs from the rows and launches `convertRows`, which takes
 * them in order: reserve a destination file, convert into it, then keep or discard it. The worker
 * wraps its changes to the published fields in closures for `post`; they run on the main thread in
 * the order posted, `finishRun` last. Cancel requests and progress pass between the two threads
 * through atomics. `replaceInPlaylist` then puts a finished movie in its row's place.
 */
#include "tools/transcode/TranscodeManager.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "tools/transcode/TranscodeDestination.h"
#include "tools/transcode/TranscodedRow.h"

namespace orvelo {

const QString TranscodeManager::kWaiting = QStringLiteral("Waiting\u2026");
const QString TranscodeManager::kTranscoding = QStringLiteral("Transcoding\u2026");
const QString TranscodeManager::kReplaced = QStringLiteral("\u2713 Replaced");
const QString TranscodeManager::kSavedNotSwitched =
    QStringLiteral("Transcoded \u2014 file saved, playlist not updated");
const QString TranscodeManager::kCancelled = QStringLiteral("Cancelled");
const QString TranscodeManager::kFailedPrefix = QStringLiteral("Failed: ");

// What the worker keeps of a row: its own copy, whatever the operator does to the playlist.
struct TranscodeManager::Row {
    QUuid id;
    QString path;
    double durationSeconds = 0;
};

struct TranscodeManager::Options {
    TranscodePreset preset;
    TranscodeResolution resolution;
    TranscodeFrameRate frameRate;
};

TranscodeManager::TranscodeManager(QObject* parent, Conversion conversion)
    : QObject(parent), conversion_(std::move(conversion)), mainThread_(new ThreadHandOff(this)) {}

TranscodeManager::~TranscodeManager() {
    // The worker uses `conversion_`, the atomics and `mainThread_` until it returns, so it must
    // end before the members go; destroying a thread that is still joinable would also end the
    // program.
    requestCancel();
    if (worker_.joinable()) worker_.join();
}

void TranscodeManager::setPlaylist(PlaylistManager* playlist) { playlist_ = playlist; }

void TranscodeManager::setProject(ProjectManager* project) { project_ = project; }

void TranscodeManager::setPendingPreselectID(const std::optional<QUuid>& id) {
    if (pendingPreselectID_ == id) return;
    pendingPreselectID_ = id;
    emit pendingPreselectIDChanged();
    emit changed();
}

void TranscodeManager::start(const QList<PlaylistItem>& items, TranscodePreset preset, TranscodeResolution resolution,
                             TranscodeFrameRate frameRate) {
    if (isRunning_ || items.isEmpty()) return;
    // The last run's thread posted its end before it ended: it is done, or all but.
    if (worker_.joinable()) worker_.join();
    // Cleared again by `finishRun`, the last change a run posts, so nothing left from an earlier
    // run can land among the values reset here.
    isRunning_ = true;
    cancelRequested_.store(false, std::memory_order_relaxed);
    queuedCount_ = int(items.size());
    finishedCount_ = 0;
    QList<Row> rows;
    for (const PlaylistItem& item : items) {
        statusByItem_[item.id] = kWaiting;
        rows.push_back(Row{item.id, item.filePath(), item.fileInfo.duration});
    }
    emit changed();
    const Options options{preset, resolution, frameRate};
    worker_ = std::thread([this, rows, options] {
        // Fifteen characters, the most a Linux thread name holds; a longer one is refused, not
        // shortened.
        pthread_setname_np(pthread_self(), "orvelo.transcod");
        convertRows(rows, options);
    });
}

void TranscodeManager::convertRows(const QList<Row>& rows, const Options& options) {
    for (const Row& row : rows) {
        if (cancelRequested()) {
            post([this, id = row.id] { setStatus(id, kCancelled); });
            continue;
        }
        convertRow(row, options);
    }
    // Posted after the last row's changes, so `isRunning_` stays true until all of them have been
    // applied.
    post([this] { finishRun(); });
}

void TranscodeManager::convertRow(const Row& row, const Options& options) {
    post([this, id = row.id] {
        currentItemID_ = id;
        currentProgress_ = 0.0;
        setStatus(id, kTranscoding);
    });
    auto reserved = reserveTranscodeDestination(row.path, rateTag(options.frameRate));
    if (auto* failure = std::get_if<QString>(&reserved)) {
        log::error("TRANSCODE", failure->toStdString());
        post([this, id = row.id, status = kFailedPrefix + *failure] { setStatus(id, status); });
        return;
    }
    ReservedDestination& destination = std::get<ReservedDestination>(reserved);
    const TranscodeRequest request{.sourcePath = row.path,
                                   .destinationFd = destination.fd(),
                                   .preset = options.preset,
                                   .resolution = options.resolution,
                                   .frameRate = options.frameRate,
                                   .durationSeconds = row.durationSeconds};
    std::optional<QString> failure =
        conversion_(request, cancelRequested_, [this](double fraction) { postProgress(fraction); });

    // No failure text can mean a cancelled conversion as well as a complete movie; the flag tells
    // which. A cancel that comes after this check no longer affects this row, only those after it.
    if (!failure && cancelRequested()) {
        destination.discard();
        post([this, id = row.id] { setStatus(id, kCancelled); });
        return;
    }
    // The movie takes its name only now, whole.
    if (!failure) failure = destination.keep();
    if (failure) {
        // A movie that broke off cannot be played; left there, it would also push the next
        // run's name on to " 2".
        destination.discard();
        log::error("TRANSCODE", log::format("%s failed: %s", qPrintable(row.path), qPrintable(*failure)));
        post([this, id = row.id, status = kFailedPrefix + *failure] { setStatus(id, status); });
    } else {
        log::line("TRANSCODE", log::format("%s written", qPrintable(destination.path())));
        // Read here: opening the movie is no work for the window's thread.
        VideoFileInfo movieInfo = probeMetadata(destination.path());
        post([this, id = row.id, source = row.path, movie = destination.path(), info = std::move(movieInfo)] {
            const bool switched = replaceInPlaylist(id, source, movie, info);
            // Counts movies written, switched or not, and comes before `setStatus` so that its
            // signal covers the new count.
            ++finishedCount_;
            setStatus(id, switched ? kReplaced : kSavedNotSwitched);
        });
    }
}

void TranscodeManager::post(std::function<void()> change) { mainThread_->post(std::move(change)); }

void TranscodeManager::postProgress(double fraction) {
    // Stored before the flag is looked at, so a report already on its way can pick it up. If 0.41
    // is posted and 0.42 and 0.43 follow before it lands, the window gets one change, to 0.43.
    latestProgress_.store(fraction, std::memory_order_relaxed);
    // One report on its way at a time, carrying the newest fraction when it lands: a
    // converter faster than the window would otherwise queue a redraw per frame.
    if (progressPosted_.exchange(true, std::memory_order_acq_rel)) return;
    post([this] {
        // Cleared before the fraction is read: the other way round, a fraction stored between the
        // two steps would find the flag set, post nothing and stay unshown.
        progressPosted_.store(false, std::memory_order_release);
        setProgress(latestProgress_.load(std::memory_order_relaxed));
    });
}

void TranscodeManager::setStatus(const QUuid& id, const QString& status) {
    statusByItem_[id] = status;
    emit changed();
}

// NaN is caught first because `std::clamp` would let it through, and as it never equals itself,
// the test below would then announce a change on each report. 1.2 becomes 1.0; a repeated fraction
// emits nothing.
void TranscodeManager::setProgress(double fraction) {
    // Drawn as a bar: kept a number inside it.
    const double bounded = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (bounded == currentProgress_) return;
    currentProgress_ = bounded;
    emit changed();
}

void TranscodeManager::finishRun() {
    isRunning_ = false;
    currentItemID_.reset();
    currentProgress_ = 0.0;
    emit changed();
}

bool TranscodeManager::replaceInPlaylist(const QUuid& oldItemID, const QString& sourcePath, const QString& newPath,
                                         const VideoFileInfo& newInfo) {
    // Both pointers turn null when their objects are destroyed. After a false return the movie
    // stays on disk and the status becomes `kSavedNotSwitched`.
    if (!playlist_ || !project_) return false;
    const QList<PlaylistItem>& rows = playlist_->items();
    // The id is tried first; if no row has it any more, the first row that plays the same source
    // file is taken.
    auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const PlaylistItem& row) { return row.id == oldItemID; });
    if (found == rows.cend())
        found = std::find_if(rows.cbegin(), rows.cend(),
                             [&](const PlaylistItem& row) { return row.filePath() == sourcePath; });
    if (found == rows.cend()) return false;
    const int index = int(found - rows.cbegin());
    const PlaylistItem replacement = transcodedRow(*found, newPath, newInfo);
    // In place, and no undo step: undoing would point the row at a file it no longer has a
    // reason to play.
    playlist_->changeRowsInPlace({{index, found->id}}, [&replacement](PlaylistItem& row) {
        row = replacement;
        return true;
    });
    project_->setHasUnsavedChanges(true);
    recentlyCompletedIDs_.insert(replacement.id);
    if (index == playlist_->currentIndex()) emit reloadCurrentClipRequested();
    return true;
}

void TranscodeManager::clearCompletedBadges() {
    if (recentlyCompletedIDs_.isEmpty()) return;
    recentlyCompletedIDs_.clear();
    emit changed();
}

}  // namespace orvelo
