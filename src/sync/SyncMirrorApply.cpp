/*
 * Turns a pushed project into this machine's playlist and its copies on disk. apply() decodes the
 * push, remaps its paths, writes the copies, and rebuilds the rows only when their fingerprint
 * differs from the document's; then it acknowledges the revision and releases a relay held for the
 * new rows. The last push is kept, so reapplyAfterMediaLanded can remap it again when media
 * arrives and persistLatestOnQuit can write it once more. appliedDocKey_ and builtRows_ carry the
 * fingerprints from one call to the next.
 */
#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectFile.h"
#include "model/ProjectManager.h"
#include "sync/SyncEngine.h"
#include "sync/mirror/MirrorCopyWriter.h"
#include "sync/mirror/MirrorPlaces.h"
#include "sync/mirror/MirrorRemap.h"
#include "sync/mirror/MirrorRowKey.h"

#include <QDir>

namespace orvelo {

namespace {

// Rows whose probed information the Backup keeps over the document's: stills, audio files
// and web pages, whose own reading does not come back with a push.
bool keepsProbedInformation(const PlaylistItem& row) {
    return row.kind == PlaylistItemKind::web || row.isStillItem() || row.isAudioItem();
}

}  // namespace

void SyncMirror::apply(const SyncMessage::ProjectPush& push) {
    if (!playlist_) return;
    if (playlist_->isReordering()) {
        // Tried again once the drag ends; a newer push applied meanwhile wins.
        appScheduler().schedule(kReorderRetry, [self = QPointer<SyncMirror>(this), push] {
            if (self && push.rev > self->lastAppliedRev_) self->apply(push);
        });
        return;
    }
    // The copies are written before the rows are compared, so the files follow a push that leaves
    // the playlist as it is. An undecodable push changes neither rows, settings nor revision.
    const std::optional<ProjectFile> remapped = writeMirrorCopies(push, true);
    if (!remapped) {
        sendAck(push.rev, false, QStringLiteral("undecodable project"));
        return;
    }
    if (services_.applyRemoteSettings) services_.applyRemoteSettings(remapped->settings);

    // Taken from the remapped clips, because the rows it is compared with were built from remapped
    // paths as well.
    const std::optional<QByteArray> key = settingsKey(remapped->clips);
    if (rowsMatchDocument(key)) {
        setLastAppliedRev(push.rev);
        lastAppliedPush_ = push;
        appliedDocKey_ = key;
        sendAck(push.rev, true, std::nullopt);
        log::line("SYNC-MIRROR", log::format("applied project rev %lld: rows unchanged, no rebuild",
                                             static_cast<long long>(push.rev)));
        releaseHeldRelay();
        return;
    }

    // Stays set through the rebuild, the selection changes and the slots that run directly on
    // orveloMirrorProjectApplied.
    applyingRemote_ = true;
    rebuildRows(*remapped);
    const int rowCount = static_cast<int>(playlist_->items().size());
    // The selection is kept by position and cut to the new length: going from 5 rows to 3, a
    // selected index of 4 becomes -1 and the set {1, 4} becomes {1}.
    if (playlist_->selectedIndex() >= rowCount) playlist_->setSelectedIndex(-1);
    PlaylistManager::IndexSet kept;
    for (int index : playlist_->selectedIndices()) {
        if (index < rowCount) kept.insert(index);
    }
    playlist_->setSelectedIndices(std::move(kept));
    setLastAppliedRev(push.rev);
    lastAppliedPush_ = push;
    rememberBuiltRows(key);
    sendAck(push.rev, true, std::nullopt);
    log::line("SYNC-MIRROR",
              log::format("applied project rev %lld (%d rows)", static_cast<long long>(push.rev), rowCount));
    emit orveloMirrorProjectApplied();
    applyingRemote_ = false;
    // Comes last, when the clip the held relay was waiting for can be among the rows.
    releaseHeldRelay();
}

// Only a failed decode gives none. If encoding fails, nothing is written but the remapped document
// is still returned for the playlist.
std::optional<ProjectFile> SyncMirror::writeMirrorCopies(const SyncMessage::ProjectPush& push, bool createRoot) {
    const std::optional<ProjectFile> document = ProjectFile::decode(push.json, nullptr);
    if (!document) return std::nullopt;
    const MirrorFolderPlaces places = services_.folderPlaces ? services_.folderPlaces() : MirrorFolderPlaces{};
    const QString root = mirrorRoot(push.projectName, places);
    ProjectFile remapped = remapPaths(*document, root);
    if (const std::optional<QByteArray> bytes = remapped.encode(nullptr)) {
        if (createRoot) QDir().mkpath(root);
        // Write failures never stop an apply: the playlist is what the operator needs.
        if (const std::optional<QString> copy = mirrorProjectPath(root, push.projectName)) {
            writeMirrorCopy(root, *copy, *bytes);
        }
        persistVisibleCopy(*bytes, push, root);
    }
    return remapped;
}

void SyncMirror::persistVisibleCopy(const QByteArray& bytes, const SyncMessage::ProjectPush& push,
                                    const QString& root) {
    const MirrorFolderPlaces places = services_.folderPlaces ? services_.folderPlaces() : MirrorFolderPlaces{};
    const QString visible = visibleCopyPath(push.projectPath, push.projectName, root, places);
    // When both paths are the same, writeMirrorCopies has already handled that file and a second
    // write is skipped.
    if (visible != mirrorCopyPath(root, push.projectName)) writeVisibleCopy(visible, bytes, places);
    // Only the last registered path is remembered: pushes for A, A, B register A once and then B.
    // An instance numbered 2 or higher registers nothing.
    if (places.instance >= 2 || visible == lastRecentRegisteredPath_) return;
    lastRecentRegisteredPath_ = visible;
    if (services_.addRecentProject) services_.addRecentProject(visible);
    log::line("SYNC-MIRROR", log::format("mirrored project on disk at %s (File → Open Recent)",
                                         log::outsideText(visible.toStdString()).c_str()));
}

bool SyncMirror::rowsMatchDocument(const std::optional<QByteArray>& docKey) const {
    const std::optional<QByteArray> current = rowsKey(*playlist_);
    // A missing fingerprint counts as a difference, which leads to a rebuild.
    if (!docKey || !current) return false;
    // The rows on screen may be those this same document built last time, even when they
    // do not read back identical to it.
    return *docKey == *current || (builtRows_ && builtRows_->first == *docKey && builtRows_->second == *current);
}

void SyncMirror::rebuildRows(const ProjectFile& remapped) {
    QList<PlaylistItem> rows = ProjectManager::buildItems(remapped);
    // A copy taken before setItems replaces the rows; its id is then used to find the same clip in
    // the new list.
    const std::optional<PlaylistItem> current = playlist_->currentItem();
    if (current && keepsProbedInformation(*current)) {
        for (PlaylistItem& row : rows) {
            if (row.id != current->id) continue;
            row.fileInfo = current->fileInfo;
            row.fileInfoVersion = current->fileInfoVersion;
        }
    }
    playlist_->setItems(std::move(rows));
    playlist_->sanitizeAttachedLinks(std::nullopt);
    // The current clip is followed by id: with one row inserted above it, index 2 becomes 3, and
    // if it is gone the index becomes -1.
    if (current) playlist_->setCurrentIndex(playlist_->indexOfId(current->id).value_or(-1));
}

// Call this right after rebuildRows, since it reads the fingerprint of the rows now in the
// playlist.
void SyncMirror::rememberBuiltRows(const std::optional<QByteArray>& docKey) {
    appliedDocKey_ = docKey;
    const std::optional<QByteArray> rows = rowsKey(*playlist_);
    if (!docKey || !rows) {
        builtRows_.reset();
        return;
    }
    builtRows_ = std::pair(*docKey, *rows);
    if (*docKey != *rows) log::line("SYNC-MIRROR", "rebuilt rows do not read back as the document");
}

SyncMirror::ReapplyOutcome SyncMirror::reapplyAfterMediaLanded(const std::optional<QByteArray>& resolution) {
    if (!lastAppliedPush_ || !playlist_ || playlist_->isReordering()) return ReapplyOutcome::nothingApplied;
    // Rows are kept only if the resolution is known, equals the one last rebuilt with, and the
    // rows still match the document. A call without a resolution therefore rebuilds.
    if (resolution && resolution == healedResolution_ && appliedDocKey_ && rowsMatchDocument(appliedDocKey_)) {
        log::line("SYNC-MIRROR", "manifest changed nothing: rows kept");
        return ReapplyOutcome::rowsKept;
    }
    const SyncMessage::ProjectPush push = *lastAppliedPush_;
    // The same push can remap to different paths now that media has landed. Its revision stays as
    // it was, so no ack is sent.
    const std::optional<ProjectFile> remapped = writeMirrorCopies(push, false);
    if (!remapped) return ReapplyOutcome::nothingApplied;
    applyingRemote_ = true;
    rebuildRows(*remapped);
    // The fingerprint is taken again because the remapped paths, and with them the key, may differ
    // from those apply() stored.
    rememberBuiltRows(settingsKey(remapped->clips));
    healedResolution_ = resolution;
    log::line("SYNC-MIRROR",
              log::format("media or rows changed: rebuilt %d rows from rev %lld",
                          static_cast<int>(playlist_->items().size()), static_cast<long long>(push.rev)));
    emit orveloMirrorProjectApplied();
    applyingRemote_ = false;
    return ReapplyOutcome::rebuilt;
}

void SyncMirror::persistLatestOnQuit() {
    // The role is read at quit, so a machine no longer paired as Backup writes nothing.
    if (!isBackup() || !lastAppliedPush_) return;
    writeMirrorCopies(*lastAppliedPush_, true);
}

}  // namespace orvelo
