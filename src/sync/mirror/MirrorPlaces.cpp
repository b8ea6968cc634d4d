/*
 * Chooses the path of the copy the operator opens by trying places in a fixed order, with the
 * mirror copy as the answer when no other place fits. Nothing is created or written here; the disk
 * is only asked whether a folder exists.
 */
#include "sync/mirror/MirrorPlaces.h"

#include "model/ProjectManager.h"
#include "sync/media/HomeSubstitution.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFileInfo>

namespace orvelo {
namespace {

// The Primary's project at the same place in this home, when its folder exists here.
std::optional<QString> samePlaceInThisHome(const QString& primaryPath) {
    std::optional<QString> place = homeSubstituted(primaryPath);
    // A path already below this home serves unchanged, but only when the substitution gave
    // nothing.
    if (!place && isBelowFolder(primaryPath, QDir::homePath())) place = primaryPath;
    // Any other file there (a hidden settings file, a document) is not this project's place.
    if (!place || !isProjectFileName(*place)) return std::nullopt;
    if (!QFileInfo(QFileInfo(*place).absolutePath()).isDir()) return std::nullopt;
    return place;
}

}  // namespace

bool isProjectFileName(const QString& path) {
    const QFileInfo file(path);
    // QFileInfo splits at the last dot: "Show.v2.orvelo" has the base "Show.v2", while ".orvelo"
    // has an empty base and is refused although its suffix matches.
    return !file.completeBaseName().isEmpty() && ProjectManager::projectExtensions().contains(file.suffix().toLower());
}

QString visibleCopyPath(const std::optional<QString>& primaryProjectPath, const QString& projectName,
                        const QString& mirrorRoot, const MirrorFolderPlaces& places) {
    const QString mirrorCopy = mirrorCopyPath(mirrorRoot, projectName);
    if (places.instance >= 2) return mirrorCopy;
    const QString primaryPath = primaryProjectPath.value_or(QString());
    if (!places.localShowFolder.isEmpty()) {
        // An empty primary path fails the test as well and gets the default extension. The suffix
        // is lowercased, so "Gala.ZKPROJ" leads to a name ending in ".zkproj".
        const QString extension =
            isProjectFileName(primaryPath) ? QFileInfo(primaryPath).suffix().toLower() : ProjectManager::fileExtension;
        return QDir(places.localShowFolder).filePath(safeProjectName(projectName) + QLatin1Char('.') + extension);
    }
    if (!primaryPath.isEmpty())
        if (const auto place = samePlaceInThisHome(primaryPath)) return *place;
    return mirrorCopy;
}

}  // namespace orvelo
