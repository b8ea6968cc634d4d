/*
 * Exchanges lists of a project's media files between the two machines and works out which files
 * each side has. The offering side examines its clip files, keeps the result in lastManifest_,
 * sends it and checks the share against it. The receiving side looks for local files in resolve,
 * which may first search for a show folder, and answers with a report that handleResolvedReport
 * takes in. Manifest and report state is set on the media thread, while the fields behind the
 * signals are set on the main thread.
 */
#include "sync/media/SyncMedia.h"

#include "log/Log.h"
#include "settings/AppSettings.h"
#include "sync/media/FileNameSearch.h"
#include "sync/media/MediaFingerprint.h"
#include "sync/media/MediaResolver.h"
#include "sync/media/ResolutionKey.h"
#include "sync/media/ShowFolderDiscovery.h"
#include "sync/media/ShowRelative.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orvelo {

namespace {

// A page row's file: never part of the media.
bool isWebPageFile(const QUrl& url) { return QFileInfo(url.path()).suffix().toLower() == QLatin1String("orveloweb"); }

// The manifest entry of one clip file; nothing when the file cannot be examined.
std::optional<SyncMessage::MediaManifest::MediaFile> manifestEntry(const QString& uuid, const QString& path,
                                                                   const QString& remoteShowFolder) {
    const QFileInfo info(path);
    // Folders are turned away too, because an entry describes a single file's size, time and
    // fingerprint.
    if (!info.exists() || info.isDir()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    const qint64 size = info.size();
    const qint64 mtimeNs = media::modificationTimeNs(modified);
    std::optional<QString> fp = media::fingerprint(path, size, mtimeNs);
    if (!fp) return std::nullopt;
    return SyncMessage::MediaManifest::MediaFile{
        uuid, info.fileName(), size, mtimeNs, *fp, path, media::showRelative(path, remoteShowFolder),
    };
}

}  // namespace

void SyncMedia::rememberURLs(const std::vector<ClipFile>& items) {
    // The whole map is rebuilt and swapped in, so clips no longer in the list drop out; a uuid
    // given twice keeps its last path.
    QHash<QString, QString> paths;
    for (const auto& [uuid, url] : items) paths.insert(uuid, url.toLocalFile());
    onMediaThread([this, paths = std::move(paths)] { manifestPaths_ = paths; });
}

void SyncMedia::offerManifest(const QString& projectName, const std::vector<ClipFile>& items) {
    onMediaThread([this, projectName, items] { offer(projectName, items); });
}

void SyncMedia::offer(const QString& projectName, const std::vector<ClipFile>& items) {
    const QString remoteShowFolder = view().remoteShowFolder;
    SyncMessage::MediaManifest manifest{projectName, {}};
    for (const auto& [uuid, url] : items) {
        if (isWebPageFile(url)) continue;
        // A file that cannot be examined is simply left out, so the peer does not hear of it in
        // this manifest.
        if (auto entry = manifestEntry(uuid, url.toLocalFile(), remoteShowFolder))
            manifest.files.push_back(std::move(*entry));
    }
    // Kept for healTick, for the re-offer after a copy run and for later share checks, none of
    // which examine the clip files again.
    lastManifest_ = manifest;
    // Sent before the share check, so the peer can start resolving without waiting for that scan.
    sendToPeer(SyncMessage{manifest});
    log::line("SYNC-MEDIA", log::format("offered manifest: %d file(s)", int(manifest.files.size())));
    checkRemoteShowFolder(manifest);
}

// Repeats the last manifest as it was built, which gives a peer that missed it, or has gained
// files since, another chance to resolve it.
void SyncMedia::healTick() {
    const View now = view();
    if (lastManifest_ && now.primary && now.connected) sendToPeer(SyncMessage{*lastManifest_});
}

void SyncMedia::handleManifest(const SyncMessage::MediaManifest& manifest) {
    // A second copy's show folder is the Primary's choice, which raises no change here: every
    // pass reads the places afresh.
    refreshView();
    onMediaThread([this, manifest] { resolve(manifest, true); });
}

// Discovery is allowed on the first pass only. The second pass runs with mayDiscover false, so a
// folder that still lacks files cannot set off an endless search.
void SyncMedia::resolve(const SyncMessage::MediaManifest& manifest, bool mayDiscover) {
    const View now = view();
    const QString root = mirrorRoot(manifest.projectName, now.places);
    QDir().mkpath(root);
    const QString home = services_.home.isEmpty() ? QDir::homePath() : services_.home;
    const media::Resolution found = media::resolveManifest(
        manifest, {root, now.places.localShowFolder, home, now.places.instance}, media::readMirrorMap(root));
    // Saved before the discovery branch, so the second pass reads back what this one found.
    media::saveMirrorMap(found.map, root);

    // The search runs only when something is missing, no show folder is set and the instance
    // number is below 2; a folder already chosen is therefore not overwritten.
    if (mayDiscover && !found.missing.isEmpty() && now.places.instance < 2 && now.places.localShowFolder.isEmpty()) {
        const media::BoundedFileNameSearch walk;
        const media::FileNameSearch& search = services_.search ? *services_.search : walk;
        if (const std::optional<QString> folder = media::discoverLocalShowFolder(manifest, search)) {
            log::line("SYNC-MEDIA", log::format("auto-discovered local show folder: %s", qUtf8Printable(*folder)));
            // The setting is written on the main thread and the view refreshed before the second
            // pass is posted, because that pass reads the folder from the view.
            onMainThread([this, folder = *folder, manifest] {
                if (services_.settings) services_.settings->syncShowFolderPath.set(folder);
                refreshView();
                onMediaThread([this, manifest] { resolve(manifest, false); });
            });
            // This pass ends without a report; the second one sends it, even if files are still
            // missing, so the sender does not get an outdated count first.
            return;
        }
    }

    const QSet<QString> present(found.present.begin(), found.present.end());
    const QByteArray key = media::resolutionKey(manifest, root, found.map, present, now.places.localShowFolder);
    onMainThread([this, key] {
        if (services_.mediaResolved) services_.mediaResolved(key);
    });
    // The report goes out also when nothing is missing, since the sender learns of complete media
    // only this way. With 3 of 10 files missing, it carries 7 present and 3 missing uuids, if each
    // has its own.
    sendToPeer(SyncMessage{SyncMessage::ResolvedReport{manifest.projectName, found.present, found.missing}});
    if (found.missing.isEmpty()) {
        log::line("SYNC-MEDIA", "manifest: everything resolved locally");
    } else {
        log::line("SYNC-MEDIA", log::format("manifest: %d of %d unresolved — waiting for the primary",
                                            int(found.missing.size()), int(manifest.files.size())));
    }
}

void SyncMedia::handleResolvedReport(const SyncMessage::ResolvedReport& report) {
    QHash<QString, bool> presence;
    for (const QString& uuid : report.present) presence.insert(uuid, true);
    // Inserted after the present ones, so a uuid named in both lists ends up as missing.
    for (const QString& uuid : report.missing) presence.insert(uuid, false);
    const int present = int(report.present.size());
    const int missing = int(report.missing.size());
    onMediaThread([this, presence, present, missing] {
        lastBackupReport_ = presence;
        // With a remote show folder set, the report updates only the counts and the stored copy,
        // and leaves backupPresence_ alone.
        const bool fromReport = view().remoteShowFolder.isEmpty();
        onMainThread([this, presence, present, missing, fromReport] {
            backupReportPresent_ = present;
            backupReportMissing_ = missing;
            backupReportRan_ = true;
            emit reportChanged();
            if (!fromReport) return;
            backupPresence_ = presence;
            emit presenceChanged();
        });
    });
}

void SyncMedia::remoteFolderChanged() {
    onMediaThread([this] {
        // Forgetting the key makes the next share check scan even if it meets the same manifest
        // and folder again.
        lastRemoteCheckKey_.clear();
        // Without a folder the display falls back on the peer's last report; with a new one it
        // starts empty, as the old presence says nothing about that folder.
        const QHash<QString, bool> presence =
            view().remoteShowFolder.isEmpty() ? lastBackupReport_ : QHash<QString, bool>{};
        onMainThread([this, presence] {
            scanRan_ = false;
            scanFound_ = 0;
            scanMissing_ = 0;
            emit scanChanged();
            backupPresence_ = presence;
            emit presenceChanged();
        });
    });
}

}  // namespace orvelo
