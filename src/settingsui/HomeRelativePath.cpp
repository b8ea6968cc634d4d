/*
 * Shortens a path for display by replacing a leading home folder with a tilde.
 */
#include "settingsui/HomeRelativePath.h"

namespace orvelo {

QString homeRelativePath(const std::optional<QString>& path, const QString& homeFolder, const QString& noPathText) {
    if (!path || path->isEmpty()) return noPathText;
    if (homeFolder.isEmpty() || homeFolder == QLatin1String("/")) return *path;
    if (*path == homeFolder) return QStringLiteral("~");
    // The home folder must come without a trailing slash, since one is added here; mid() keeps
    // that slash, so with /home/user, /home/user/a.png becomes ~/a.png.
    if (path->startsWith(homeFolder + QLatin1Char('/'))) return QLatin1Char('~') + path->mid(homeFolder.size());
    return *path;
}

}  // namespace orvelo
