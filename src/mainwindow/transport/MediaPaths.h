#pragma once

// Whether two paths name the same media file. Whole canonical paths are compared, never
// file names alone: two folders may each hold a "clip.mov", and they are different clips.

#include <QString>

namespace orvelo {

// Symbolic links and "." / ".." are resolved where the files exist; paths that do not
// exist are compared cleaned.
bool isSameMediaFile(const QString& first, const QString& second);

}  // namespace orvelo
