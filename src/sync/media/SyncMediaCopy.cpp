/*
 * Copies media files into the peer's show folder, one file at a time and in paced chunks. Each
 * request builds a copy list on the media thread and hands it to startRun, which begins a run or
 * queues the list behind the one going. remoteCopyNext opens a file, pump moves one chunk per
 * timer shot, and finishFile or abandonFile leads through nextFile back to remoteCopyNext. Once
 * the list is used up, endRun offers the manifest again, checks the share afresh and starts the
 * next queued list.
 */
#include "sync/media/SyncMedia.h"

#include "core/LoopScheduler.h"
#include "log/Log.h"
#include "sync/media/CopyPacing.h"
#include "sync/media/CopyRun.h"
#include "sync/media/PeerPathRules.h"
#include "sync/media/ShowRelative.h"

#include <QDir>
#include <QFileInfo>

namespace orvelo {

void SyncMedia::copyMissing() {
    onMediaThread([this] {
        // The gate comes before the list is taken, so a refused copy leaves remoteMissing_ intact
        // for another try.
        if (!remoteWriteGate()) return;
        // Taking the list empties remoteMissing_, so asking twice does not queue the same files
        // twice; a later share check fills it again.
        media::CopyList list = std::exchange(remoteMissing_, {});
        if (!list.empty()) startRun(std::move(list));
    });
}

void SyncMedia::replaceAllOnRemote() {
    onMediaThread([this] {
        if (!remoteWriteGate() || !lastManifest_) return;
        media::CopyList list = media::everyShareFile(*lastManifest_, view().remoteShowFolder, manifestPaths_);
        if (list.empty()) return;
        log::line("SYNC-MEDIA", log::format("replace all: copying %d file(s)", int(list.size())));
        remoteMissing_.clear();
        startRun(std::move(list));
    });
}

void SyncMedia::copyToBackup(const QString& uuid, const QUrl& url) {
    Q_UNUSED(uuid);
    if (QFileInfo(url.path()).suffix().toLower() == QLatin1String("orveloweb")) return;
    onMediaThread([this, path = url.toLocalFile()] {
        if (!remoteWriteGate()) return;
        const QFileInfo source(path);
        if (!source.isFile()) return;
        const QString folder = view().remoteShowFolder;
        QString relative = media::showRelative(path, folder).value_or(source.fileName());
        // A name that would climb out of the share lands at its top level.
        if (!media::isSafeRelativePath(relative)) relative = source.fileName();
        // QDir::filePath returns an absolute argument unchanged, so only a relative name keeps the
        // destination under the folder. "clips/a.mov" under "/mnt/show" gives
        // "/mnt/show/clips/a.mov".
        const QString destination = QDir(folder).filePath(relative);
        log::line("SYNC-MEDIA",
                  log::format("single copy: %s → %s", log::outsideText(source.fileName().toStdString()).c_str(),
                              log::outsideText(destination.toStdString()).c_str()));
        startRun({{path, destination, source.size()}});
    });
}

// Callers pass at least one entry, since the first file's name is published straight away.
void SyncMedia::startRun(media::CopyList list) {
    if (runGoing()) {
        queuedRuns_.push_back(std::move(list));
        return;
    }
    // A problem left by an earlier run is withdrawn here, also when the new run comes from the
    // queue.
    publishCopyProblem(std::nullopt);
    run_ = std::make_unique<media::CopyRun>();
    run_->list = std::move(list);
    run_->showFolder = view().remoteShowFolder;
    totalQ_ = run_->length();
    doneQ_ = 0;
    publishProgress(totalQ_, 0, run_->nameAt(0), 0);
    onMediaThread([this] { remoteCopyNext(); });
}

void SyncMedia::remoteCopyNext() {
    if (!run_) return;
    if (run_->index >= run_->list.size()) {
        endRun();
        return;
    }
    const media::CopyEntry& entry = run_->list[run_->index];
    run_->file = std::make_unique<media::ShareFileCopy>(entry.source, entry.destination, run_->showFolder);
    run_->copied = 0;
    // abandonFile logs only files that did open, so this case writes its own line first.
    if (!run_->file->isOpen()) {
        log::line("SYNC-MEDIA", log::format("share copy: cannot open %s — skipping",
                                            log::outsideText(run_->nameAt(run_->index).toStdString()).c_str()));
        abandonFile();
        return;
    }
    pump();
}

void SyncMedia::pump() {
    // A scheduled shot may find the run or its file already gone.
    if (!run_ || !run_->file) return;
    // Decided again before every chunk, so a copy slows down within one chunk of playing.
    const media::CopyPace pace = media::copyPace(anyPlaying());
    std::int64_t read = 0;
    switch (run_->file->copyChunk(pace.chunkBytes, read)) {
    // Both endings release run_->file and advance the index through nextFile, so nothing of this
    // file may be used after them.
    case media::ShareFileCopy::Step::failed: abandonFile(); return;
    case media::ShareFileCopy::Step::finished: finishFile(); return;
    case media::ShareFileCopy::Step::copied: break;
    }
    run_->copied += read;
    const qint64 size = run_->list[run_->index].size;
    // An empty file reports 0 instead of dividing by zero; 50 bytes copied of 200 report 0.25.
    const double fraction = size < 1 ? 0 : double(run_->copied) / double(size);
    totalQ_ = run_->length();
    doneQ_ = int(run_->index);
    publishProgress(totalQ_, doneQ_, run_->nameAt(run_->index), fraction);
    pumpTimer_->schedule(media::pauseAfter(read, pace), [this] { pump(); });
}

void SyncMedia::finishFile() {
    const QString destination = run_->list[run_->index].destination;
    // A copy counts only once it has landed; a failure here is handled like a failed chunk.
    if (!run_->file->land()) {
        abandonFile();
        return;
    }
    log::line("SYNC-MEDIA", log::format("share copy landed %s", qUtf8Printable(destination)));
    nextFile();
}

void SyncMedia::abandonFile() {
    const QString name = run_->nameAt(run_->index);
    const QString reason = run_->file->error();
    if (run_->file->isOpen()) {
        log::line("SYNC-MEDIA", log::format("share copy of %s abandoned (%s) — the share keeps its old file",
                                            log::outsideText(name.toStdString()).c_str(), qUtf8Printable(reason)));
    }
    // One failed file does not end the run: the problem is published and the next file gets its
    // turn.
    publishCopyProblem(QStringLiteral("Could not copy %1: %2").arg(name, reason));
    nextFile();
}

void SyncMedia::nextFile() {
    run_->file.reset();
    ++run_->index;
    totalQ_ = run_->length();
    doneQ_ = int(run_->index);
    // After the last file the index equals the list's size, so nameAt must accept a position one
    // past the end.
    publishProgress(totalQ_, doneQ_, run_->nameAt(run_->index), 0);
    onMediaThread([this] { remoteCopyNext(); });
}

void SyncMedia::endRun() {
    const int length = run_->length();
    totalQ_ = doneQ_ = length;
    publishProgress(length, length, QString(), 1.0);
    log::line("SYNC-MEDIA", log::format("share copy complete (%d file(s)) — re-offering", length));
    // The run is released before startRun is called below, which would otherwise put the next list
    // back in the queue.
    run_.reset();
    if (lastManifest_) {
        sendToPeer(SyncMessage{*lastManifest_});
        // Manifest and folder may be the same as at the last scan; without clearing the key, the
        // check would return early and miss the files just copied.
        lastRemoteCheckKey_.clear();
        checkRemoteShowFolder(*lastManifest_);
    }
    if (queuedRuns_.empty()) return;
    // One list is taken per finished run, oldest first; the others wait for later calls of endRun.
    media::CopyList next = std::move(queuedRuns_.front());
    queuedRuns_.pop_front();
    startRun(std::move(next));
}

}  // namespace orvelo
