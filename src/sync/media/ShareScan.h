#pragma once

// What of the manifest the Backup's shared show folder already holds, as the Primary sees
// the share: per clip whether its file is there, and the unique files to copy.

#include "sync/model/SyncMessage.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace orvelo::media {

struct CopyEntry {
    QString source;       // the clip's file on the Primary
    QString destination;  // its place in the remote show folder
    qint64 size = 0;      // the manifest's size
    bool operator==(const CopyEntry&) const = default;
};
using CopyList = std::vector<CopyEntry>;

struct ShareCheck {
    // Clip identifier → its file is in the share; only clips with a show-relative path and
    // a file on this machine.
    QHash<QString, bool> presence;
    // Unique destinations found, and those missing (in manifest order).
    int found = 0;
    CopyList missing;
};

// The destination of a manifest file: the remote show folder joined with its show-relative
// path; empty when it has none or the path would not stay inside the folder.
QString shareDestination(const QString& remoteShowFolder, const SyncMessage::MediaManifest::MediaFile& file);

// Each manifest file with a destination and a local file (`localPaths`: identifier → path) is
// checked with `holds`; a destination met again (two clips of one file) counts once.
ShareCheck checkShare(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder,
                      const QHash<QString, QString>& localPaths,
                      const std::function<bool(const QString& destination, qint64 size, const QString& fp)>& holds);

// Every such file once, presence not looked at: what "replace all" copies.
CopyList everyShareFile(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder,
                        const QHash<QString, QString>& localPaths);

// The share-scan key: the folder, "|", then every file's identifier and content part, sorted
// and joined without separator; a new key means the scan must run again.
QString shareScanKey(const SyncMessage::MediaManifest& manifest, const QString& remoteShowFolder);

}  // namespace orvelo::media
