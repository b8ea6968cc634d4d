/*
 * Compares the last manifest with the peer's shared show folder and decides whether copies may be
 * written there. The full check runs when manifest or folder changes, and the sweep repeats a
 * cheaper one between copy runs. Both refill remoteMissing_, which copyMissing later takes as its
 * work list.
 */
#include "sync/media/SyncMedia.h"

#include "log/Log.h"
#include "sync/media/MediaFingerprint.h"
#include "sync/media/WriteProbe.h"

#include <QFileInfo>

namespace orvelo {

void SyncMedia::checkRemoteShowFolder(const SyncMessage::MediaManifest& manifest) {
    const View now = view();
    if (now.remoteShowFolder.isEmpty() || !now.primary) return;
    const QString key = media::shareScanKey(manifest, now.remoteShowFolder);
    // An unchanged key skips the scan, so callers that need a fresh one clear lastRemoteCheckKey_
    // first.
    if (key == lastRemoteCheckKey_) return;
    lastRemoteCheckKey_ = key;
    const media::ShareCheck check = media::checkShare(manifest, now.remoteShowFolder, manifestPaths_, media::matches);
    remoteMissing_ = check.missing;
    log::line("SYNC-MEDIA",
              log::format("share scan: %d found, %d missing (unique files)", check.found, int(check.missing.size())));
    publishScan(check);
}

void SyncMedia::sweepRemotePresence() {
    const View now = view();
    // No sweep during a copy run: it would put files still waiting in that run back into
    // remoteMissing_.
    if (now.remoteShowFolder.isEmpty() || !lastManifest_ || !now.primary || !now.connected || runGoing()) return;
    // Sizes only: cheap enough for every few seconds over a share.
    const auto sizeMatches = [](const QString& destination, qint64 size, const QString&) {
        const QFileInfo info(destination);
        return info.isFile() && info.size() == size;
    };
    const media::ShareCheck check =
        media::checkShare(*lastManifest_, now.remoteShowFolder, manifestPaths_, sizeMatches);
    // An unchanged presence leaves remoteMissing_ and the published scan as they are.
    if (check.presence == lastSweepPresence_) return;
    lastSweepPresence_ = check.presence;
    remoteMissing_ = check.missing;
    log::line("SYNC-MEDIA", log::format("presence sweep: %d found, %d missing (unique files)", check.found,
                                        int(check.missing.size())));
    publishScan(check);
}

void SyncMedia::rescanRemote() {
    onMediaThread([this] {
        lastRemoteCheckKey_.clear();
        if (lastManifest_) checkRemoteShowFolder(*lastManifest_);
    });
}

bool SyncMedia::remoteWriteGate() {
    const QString folder = view().remoteShowFolder;
    // No folder set is a quiet refusal; only a folder that fails the write probe is reported.
    if (folder.isEmpty()) return false;
    if (media::isWritableFolder(folder)) return true;
    log::line("SYNC-MEDIA",
              log::format("copy refused: %s is not writable", log::outsideText(folder.toStdString()).c_str()));
    onMainThread([this, folder] {
        writeAccessProblem_ = folder;
        emit writeAccessProblemChanged();
    });
    return false;
}

}  // namespace orvelo
