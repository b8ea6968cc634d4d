#pragma once

// Duplicating a clip or web row, or a folder with its members. A copy is a new row that
// plays the same source with the same settings, but without a trigger timecode (triggers
// stay unique) and attached to nothing. The current row and the selection stay on their
// rows; the copy is not selected.

#include "mainwindow/playlist/PlaylistColumnServices.h"

#include <optional>

namespace orvelo {

// The row as a new row in the given folder (none: outside any folder).
PlaylistItem duplicatedClipItem(const PlaylistItem& source, const std::optional<QUuid>& groupID);

// The one selected row, when it is not a folder (the "Duplicate Clip" command).
void duplicateSelectedClip(const PlaylistColumnServices& services);
// Below the row and its attached audio, in the same folder; undo "Duplicate Clip".
void duplicateClip(const PlaylistColumnServices& services, int index, const PlaylistItem& item);
// Below the whole folder, with the same name and collapse state; undo "Duplicate Folder".
void duplicateFolder(const PlaylistColumnServices& services, int index, const PlaylistItem& item);

}  // namespace orvelo
