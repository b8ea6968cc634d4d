#include "sync/media/ShowFolderDiscovery.h"

#include "sync/media/MediaFingerprint.h"
#include "sync/media/PeerPathRules.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace orvelo::media {
namespace {

using MediaFile = SyncMessage::MediaManifest::MediaFile;

// Some file of `others` lies under `folder` at its own show-relative path.
bool anyMatchesUnder(const QString& folder, const std::vector<const MediaFile*>& others) {
    return std::any_of(others.begin(), others.end(), [&](const MediaFile* other) {
        return matches(QDir(folder).filePath(*other->showRel), other->size, other->fp);
    });
}

}  // namespace

std::optional<QString> discoverLocalShowFolder(const SyncMessage::MediaManifest& manifest,
                                               const FileNameSearch& search) {
    // A show-relative path that could lead out of its folder places nothing.
    std::vector<const MediaFile*> placed;
    for (const MediaFile& file : manifest.files)
        if (file.showRel && isSafeRelativePath(*file.showRel)) placed.push_back(&file);
    for (const MediaFile* file : placed) {
        std::vector<const MediaFile*> others;
        std::copy_if(placed.begin(), placed.end(), std::back_inserter(others),
                     [&](const MediaFile* other) { return other->uuid != file->uuid; });
        const QString tail = QLatin1Char('/') + *file->showRel;
        for (const QString& path : search.paths(file->fileName)) {
            if (!path.endsWith(tail) || !matches(path, file->size, file->fp)) continue;
            const QString folder = path.chopped(tail.size());
            // A hit at the top of the disk leaves no folder to name.
            if (folder.isEmpty()) continue;
            if (others.empty() || anyMatchesUnder(folder, others)) return folder;
        }
    }
    return std::nullopt;
}

}  // namespace orvelo::media
