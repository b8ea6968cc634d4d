#include "sync/mirror/MirrorRemap.h"

#include "model/UuidText.h"
#include "sync/media/MirrorMap.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFileInfo>

namespace orvelo {
namespace {

bool keepsItsPath(const ProjectClip& clip) {
    if (clip.kind == QLatin1String("folder")) return true;
    return clip.kind == QLatin1String("web") && clip.webURL && !clip.webURL->isEmpty();
}

// `relative` joined to the root, or nothing when it would lead out of the root.
std::optional<QString> insideRoot(const QString& root, const QString& relative) {
    const QString joined = QDir(root).filePath(relative);
    if (!isBelowFolder(joined, root)) return std::nullopt;
    return joined;
}

QString remappedPath(const ProjectClip& clip, const media::MirrorMap& map, const QString& root) {
    const auto entry = map.constFind(uuidText(clip.id));
    if (entry != map.constEnd()) {
        // The map is this machine's own record of where it found the file.
        if (entry->startsWith(QLatin1Char('/'))) return *entry;
        if (const auto joined = insideRoot(root, *entry)) return *joined;
    }
    const QString name = QFileInfo(clip.filename).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return insideRoot(root, name).value_or(QString());
}

}  // namespace

ProjectFile remapPaths(const ProjectFile& document, const QString& mirrorRoot) {
    const media::MirrorMap map = media::readMirrorMap(mirrorRoot);
    ProjectFile remapped = document;
    for (ProjectClip& clip : remapped.clips)
        if (!keepsItsPath(clip)) clip.filePath = remappedPath(clip, map, mirrorRoot);
    return remapped;
}

}  // namespace orvelo
