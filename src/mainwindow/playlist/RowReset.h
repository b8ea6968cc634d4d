#pragma once

// "Reset" in a row's menu: the row's own settings back to their defaults.

#include "mainwindow/playlist/PlaylistColumnServices.h"

namespace orvelo {

// The row with no IN/OUT, flags, gain, bookmarks, transition, fades, attachment or trigger,
// and its default name; a web row loops. Identity, source, folder and file information stay.
PlaylistItem resetItem(const PlaylistItem& item);
// Stores the reset row (undo "Reset Clip") and, when it is the current row, gives the
// player its loop mode, no gain and no transition, releasing a held cue in black.
void resetClip(const PlaylistColumnServices& services, const PlaylistItem& item);

}  // namespace orvelo
