#pragma once

// The edits a row's loop and auto buttons make, as changed copies of the row, and the undo
// name the list gives an edited row.

#include "model/PlaylistItem.h"

#include <QString>

namespace orvelo {

// Inverts looping; turning it on clears both auto modes, turning it off leaves them.
PlaylistItem toggledLoop(const PlaylistItem& item);
// Off → play next clip → jump to first clip → off; switching an auto mode on clears looping.
PlaylistItem cycledAutoMode(const PlaylistItem& item);
// "Toggle Loop", else "Toggle Auto-First", else "Toggle Auto-Follow" for the first of those
// flags that differs; empty (no undo step) when none does.
QString rowEditUndoLabel(const PlaylistItem& stored, const PlaylistItem& edited);

}  // namespace orvelo
