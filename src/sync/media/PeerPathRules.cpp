#include "sync/media/PeerPathRules.h"

#include <QStringList>

namespace orvelo::media {

bool isBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar character : name)
        if (character == QLatin1Char('/') || character.category() == QChar::Other_Control) return false;
    return true;
}

bool isSafeRelativePath(const QString& path) {
    // Split with empty pieces kept, so that "/a", "a/" and "a//b" each hold an empty name.
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString& name : names)
        if (!isBareFileName(name)) return false;
    return true;
}

}  // namespace orvelo::media
