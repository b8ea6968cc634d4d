/*
 * Sends the Primary's project to the Backup and offers its clip files to the media service.
 * Changes are collected by a debounce timer, after which pushIfPrimary checks role, link and
 * content and gives each push the next revision number. Two queries at the end scan the playlist
 * for kinds of rows.
 */
#include "sync/SyncMirror.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "model/UuidText.h"
#include "sync/SyncEngine.h"
#include "sync/media/SyncMedia.h"

#include <QCryptographicHash>

#include <algorithm>

namespace orvelo {

void SyncMirror::projectWillChange() {
    // Each change restarts the wait, so a burst of edits ends in one push after the last of them.
    if (pushDebounce_ != 0) appScheduler().cancel(pushDebounce_);
    pushDebounce_ = appScheduler().schedule(kPushDebounce, [this] {
        // Zero means no task is waiting; without this the next change would cancel a task that has
        // already run.
        pushDebounce_ = 0;
        pushIfPrimary(false, false);
    });
}

// With no digest to compare, the next push goes out even if the content is unchanged.
void SyncMirror::forgetLastPush() { lastPushedHash_.reset(); }

void SyncMirror::pushIfPrimary(bool force, bool byOperator) {
    // While a project from the peer is being applied, the changes it causes must not be pushed
    // back.
    if (applyingRemote_ || !playlist_ || !project_ || !isPrimary() || !linkIsConnected()) return;
    // An empty playlist is not pushed before anything was, unless the operator asks.
    if (playlist_->items().isEmpty() && lastSentRev_ == 0 && !byOperator) return;
    const QString name = project_->currentProjectName().value_or(QStringLiteral("Untitled"));

    // The digest of the document with stable dates changes only with the rows or settings.
    QString error;
    const std::optional<QByteArray> stable = project_->makeProjectFile(name, *playlist_, true).encode(&error);
    if (!stable) return;
    const QByteArray digest = QCryptographicHash::hash(*stable, QCryptographicHash::Sha256);
    if (!force && lastPushedHash_ == digest) return;
    const std::optional<QByteArray> document = project_->projectDocument(name, *playlist_, &error);
    if (!document) return;

    // Digest and revision move only after both encodings succeed, so a failed attempt uses up no
    // number and the same content can be tried again.
    lastPushedHash_ = digest;
    ++lastSentRev_;
    publishReportedRev();
    emit revisionsChanged();
    if (services_.send) {
        services_.send(
            SyncMessage{SyncMessage::ProjectPush{lastSentRev_, name, *document, project_->currentProjectPath()}});
    }
    log::line("SYNC-MIRROR", log::format("pushed project rev %lld (%lld bytes)", static_cast<long long>(lastSentRev_),
                                         static_cast<long long>(document->size())));
    offerClipsToMedia(name);
}

void SyncMirror::offerClipsToMedia(const QString& projectName) {
    if (!services_.media) return;
    std::vector<SyncMedia::ClipFile> clips;
    for (const PlaylistItem& item : playlist_->items()) {
        if (item.kind == PlaylistItemKind::clip) clips.emplace_back(uuidText(item.id), item.url);
    }
    services_.media->rememberURLs(clips);
    services_.media->offerManifest(projectName, clips);
}

bool SyncMirror::projectHasWebRows() const {
    if (!playlist_) return false;
    const QList<PlaylistItem>& rows = playlist_->items();
    return std::any_of(rows.begin(), rows.end(),
                       [](const PlaylistItem& row) { return row.kind == PlaylistItemKind::web; });
}

// Web rows do not count, even when they loop with a transition; without a playlist the answer is
// false.
bool SyncMirror::projectHasLoopTransitions() const {
    if (!playlist_) return false;
    const QList<PlaylistItem>& rows = playlist_->items();
    return std::any_of(rows.begin(), rows.end(), [](const PlaylistItem& row) {
        return row.kind != PlaylistItemKind::web && row.isLooping && row.transitionType != TransitionType::none;
    });
}

}  // namespace orvelo
