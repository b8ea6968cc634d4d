/*
 * Compares media paths in resolved form and reports the player's path only while a file is loaded.
 */
#include "mainwindow/transport/MediaPaths.h"

#include <QDir>
#include <QFileInfo>

#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

QString canonicalMediaPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Qt returns an empty canonical path for a missing file; without the fallback any two missing
    // files would compare equal.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

}  // namespace

bool isSameMediaFile(const QString& first, const QString& second) {
    return first == second || canonicalMediaPath(first) == canonicalMediaPath(second);
}

std::optional<QString> loadedMediaPath(const VideoPlayer& player) {
    if (!player.isFileLoaded()) return std::nullopt;
    return player.getCurrentFilePath();
}

}  // namespace orvelo
