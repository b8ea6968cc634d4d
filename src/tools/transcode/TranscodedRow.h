#pragma once

// A playlist row switched to its converted movie: a new row in the old one's place that keeps
// everything the operator set on it, with frame positions carried over to the movie's rate.

#include <QString>

#include "model/PlaylistItem.h"
#include "model/VideoFileInfo.h"

namespace orvelo {

// `old` pointed at `newPath`, with `info` read from it: a new id; the file name, its
// information and version; the movie's base name as the display name unless the operator
// named the row; the in and out points and the bookmarks scaled to the new rate when it
// differs from the old by more than 0.01 frames a second.
PlaylistItem transcodedRow(const PlaylistItem& old, const QString& newPath, const VideoFileInfo& info);

}  // namespace orvelo
