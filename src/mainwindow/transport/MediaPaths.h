#pragma once

// Whether two paths name the same media file. Whole canonical paths are compared, never
// file names alone: two folders may each hold a "clip.mov", and they are different clips.

#include <QString>

#include <optional>

namespace orvelo {

class VideoPlayer;

// Symbolic links and "." / ".." are resolved where the files exist; paths that do not
// exist are compared cleaned.
bool isSameMediaFile(const QString& first, const QString& second);

// The file the engine holds, none while nothing is loaded: the engine goes on naming the
// last file after an unload, which must not pass for a loaded clip.
std::optional<QString> loadedMediaPath(const VideoPlayer& player);

}  // namespace orvelo
