/*
 * Reduces a path to its part below the show folder's name, or to its file name.
 */
#include "sync/media/ShowRelative.h"

namespace orvelo::media {

std::optional<QString> showRelative(const QString& path, const QString& remoteShowFolder) {
    if (remoteShowFolder.isEmpty()) return std::nullopt;
    QString folder = remoteShowFolder;
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Slashes on both sides demand a whole folder name: "/ShowA/" does not match inside
    // "/ShowA2/".
    const QString marker = QLatin1Char('/') + folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('/');
    const qsizetype found = path.lastIndexOf(marker);
    if (found < 0) return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return path.mid(found + marker.size());
}

}  // namespace orvelo::media
