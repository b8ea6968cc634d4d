/*
 * Works out which manifest files belong in the remote show folder and which still have to be
 * copied. checkShare and everyShareFile both walk the manifest through forEachShareFile, which
 * joins each file to its destination and local path, so the two agree on what is eligible. Both
 * keep a set of destinations seen, so no file is listed for copying twice. shareScanKey condenses
 * the folder and manifest contents into one string to compare.
 */
#include "sync/media/ShareScan.h"

#include "sync/media/MediaFingerprint.h"
#include "sync/media/PeerPathRules.h"

#include <QDir>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace orvelo::media {
namespace {

// Calls `each(file, destination, source)` for every file with a destination and a local file.
template <typename Each>
void forEachShareFile(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder,
                      const QHash<QString, QString>& localPaths, Each each) {
    for (const auto& file : manifest.files) {
        const QString destination = shareDestination(remoteShowFolder, file);
        const auto source = localPaths.constFind(file.uuid);
        // A clip skipped here gets no presence entry, which reads as unknown instead of missing.
        if (destination.isEmpty() || source == localPaths.constEnd()) continue;
        each(file, destination, *source);
    }
}

}  // namespace

QString shareDestination(const QString& remoteShowFolder, const SyncMessage::MediaManifest::MediaFile& file) {
    // Empty is the one signal for "no place in the share"; forEachShareFile tests for it.
    if (remoteShowFolder.isEmpty() || !file.showRel || !isSafeRelativePath(*file.showRel)) return {};
    return QDir(remoteShowFolder).filePath(*file.showRel);
}

ShareCheck checkShare(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder,
                      const QHash<QString, QString>& localPaths,
                      const std::function<bool(const QString& destination, qint64 size, const QString& fp)>& holds) {
    ShareCheck check;
    QSet<QString> seen;
    forEachShareFile(manifest, remoteShowFolder, localPaths,
                     [&](const auto& file, const QString& destination, const QString& source) {
                         // Asked before the duplicate test, because presence is kept per clip and
                         // the counts per destination. Two clips of one file that is there, plus a
                         // third that is not, give three presence entries, found 1 and one missing
                         // entry.
                         const bool present = holds(destination, file.size, file.fp);
                         check.presence.insert(file.uuid, present);
                         if (seen.contains(destination)) return;
                         seen.insert(destination);
                         if (present) {
                             ++check.found;
                         } else {
                             check.missing.push_back({source, destination, file.size});
                         }
                     });
    return check;
}

CopyList everyShareFile(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder,
                        const QHash<QString, QString>& localPaths) {
    CopyList list;
    QSet<QString> seen;
    forEachShareFile(manifest, remoteShowFolder, localPaths,
                     [&](const auto& file, const QString& destination, const QString& source) {
                         if (seen.contains(destination)) return;
                         seen.insert(destination);
                         list.push_back({source, destination, file.size});
                     });
    return list;
}

QString shareScanKey(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder) {
    QStringList parts;
    parts.reserve(qsizetype(manifest.files.size()));
    for (const auto& file : manifest.files) parts.append(file.uuid + contentPart(file.fp));
    // Sorting makes the key independent of manifest order, so reordered clips alone cause no new
    // scan.
    std::sort(parts.begin(), parts.end());
    return remoteShowFolder + QLatin1Char('|') + parts.join(QString());
}

}  // namespace orvelo::media
