/*
 * Derives the mirror's folder and file names from a project name and the base folders the caller
 * has read. The root comes first, and the copy's path is built from that root and the same name,
 * so both apply the same replacement. Building a path touches no disk; only the step that hands
 * out the checked project path deletes old copies and resolves links. That step tests containment
 * twice, on cleaned text before deleting and on resolved links before answering.
 */
#include "sync/mirror/MirrorFolders.h"

#include "core/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvelo {
namespace {

const QString kFallbackName = QStringLiteral("Project");
const QString kRemoteShowFolderKey = QStringLiteral("appSettings.sync.remoteShowFolderPath");
const QString kMirrorCopySuffix = QStringLiteral(" (Mirror).orvelo");
const QString kLegacyCopySuffix = QStringLiteral(" (Mirror).zkproj");
const QString kLegacyCopyName = QStringLiteral("mirror.zkproj");

bool isReplacedInName(QChar character) {
    return character == QLatin1Char('/') || character == QLatin1Char(':') ||
           character.category() == QChar::Other_Control;
}

}  // namespace

QString safeProjectName(const QString& name) {
    QString safe = name;
    for (QChar& character : safe)
        if (isReplacedInName(character)) character = QLatin1Char('-');
    // Dots are not replaced above, so the two names that mean a folder itself or its parent need
    // their own test. "A/B: 1" comes out as "A-B- 1", while "..." stays as it is.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) return kFallbackName;
    return safe;
}

QString backupLocalShowFolder(const AppSettings& settings, qint64 instance) {
    if (instance < 2) return settings.syncShowFolderPath.value();
    return settings.store().savedStringValue(kRemoteShowFolderKey).value_or(QString());
}

QString mirrorRoot(const QString& projectName, const MirrorFolderPlaces& places) {
    const QString safeName = safeProjectName(projectName);
    // The instance number plays no part once a local show folder is set. Without one it keeps the
    // copies on a machine apart: "Gala" goes to "Mirror/Gala" for instance 1 and to
    // "Mirror-3/Gala" for instance 3.
    if (!places.localShowFolder.isEmpty())
        return QDir(places.localShowFolder).filePath(QStringLiteral(".orvelo/") + safeName);
    const QString mirrorFolder =
        places.instance >= 2 ? QStringLiteral("Mirror-%1").arg(places.instance) : QStringLiteral("Mirror");
    return QDir(places.appSupportFolder).filePath(mirrorFolder + QLatin1Char('/') + safeName);
}

QString mirrorCopyPath(const QString& root, const QString& projectName) {
    return QDir(root).filePath(safeProjectName(projectName) + kMirrorCopySuffix);
}

std::optional<QString> mirrorProjectPath(const QString& root, const QString& projectName) {
    const QDir folder(root);
    QFile::remove(folder.filePath(kLegacyCopyName));
    // Earlier builds named the copy by the raw name; one that would lie elsewhere was never
    // written there, and deleting it could hit someone else's file.
    const QString legacyCopy = folder.filePath(projectName + kLegacyCopySuffix);
    // The raw name may hold slashes or be absolute, in which case QDir::filePath returns it
    // unchanged. "A/B" passes the first test but lies in the subfolder "A", so the second one
    // spares it.
    if (isBelowFolder(legacyCopy, root) && QFileInfo(legacyCopy).absolutePath() == folder.absolutePath())
        QFile::remove(legacyCopy);

    const QString copy = mirrorCopyPath(root, projectName);
    // Before the root exists nothing in it can be a link; the writer checks again after
    // creating it.
    const std::optional<QString> resolvedRoot = resolvedPath(root);
    if (!resolvedRoot || !QFileInfo(*resolvedRoot).isDir()) return copy;
    const std::optional<QString> resolvedCopy = resolvedPath(copy);
    // Both sides are resolved, since a root reached through a link would not be a text prefix of
    // its copy's real path. A copy that is a dangling link has no resolved path and is refused
    // too.
    if (!resolvedCopy || !isBelowFolder(*resolvedCopy, *resolvedRoot)) return std::nullopt;
    return copy;
}

}  // namespace orvelo
