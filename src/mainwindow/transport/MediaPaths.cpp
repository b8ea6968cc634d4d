#include "mainwindow/transport/MediaPaths.h"

#include <QDir>
#include <QFileInfo>

namespace orvelo {
namespace {

QString canonicalMediaPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

}  // namespace

bool isSameMediaFile(const QString& first, const QString& second) {
    return first == second || canonicalMediaPath(first) == canonicalMediaPath(second);
}

}  // namespace orvelo
