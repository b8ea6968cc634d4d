/*
 * Compares paths as text and, separately, resolves links on disk. The text comparison knows
 * nothing of links, so a caller that must respect them resolves both paths first.
 */
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFileInfo>

namespace orvelo {

bool isBelowFolder(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString cleanPath = QDir::cleanPath(path);
    QString cleanFolder = QDir::cleanPath(folder);
    // The closing slash keeps "/show2/a" from counting as below "/show"; the root folder "/"
    // already ends in one.
    if (!cleanFolder.endsWith(QLatin1Char('/'))) cleanFolder += QLatin1Char('/');
    return cleanPath.size() > cleanFolder.size() && cleanPath.startsWith(cleanFolder);
}

bool isAtOrBelowFolder(const QString& path, const QString& folder) {
    return (!folder.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(folder)) || isBelowFolder(path, folder);
}

std::optional<QString> resolvedPath(const QString& path) {
    const QFileInfo entry(path);
    // exists() follows links and is false for a dangling one, hence the separate link test; its
    // canonical path is then empty and nothing is returned.
    if (entry.isSymLink() || entry.exists()) {
        const QString canonical = entry.canonicalFilePath();
        return canonical.isEmpty() ? std::nullopt : std::optional<QString>(canonical);
    }
    const QString folder = QFileInfo(entry.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return std::nullopt;
    return QDir(folder).filePath(entry.fileName());
}

}  // namespace orvelo
