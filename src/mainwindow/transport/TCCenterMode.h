#pragma once

// The centre readout's label and the operator's cycle through its modes; the modes, their
// stored text and the effective mode are the window's (mainwindow/TCCenterMode.h).

#include <QString>

#include <optional>

#include "mainwindow/TCCenterMode.h"

namespace orvelo {

class PlaylistViewState;

// The label above the readout: "EMBEDDED TIMECODE", "RELATIVE TIMECODE", "NEXT BOOKMARK".
QString tcCenterModeLabel(TCCenterMode mode);

TCCenterMode effectiveTCMode(const PlaylistViewState& state, const std::optional<PlaylistItem>& row);

// One click on the label: embedded → relative → next bookmark (only with bookmarks) → embedded,
// from the effective mode; the new mode is stored at once.
void cycleTCCenterMode(PlaylistViewState& state, const std::optional<PlaylistItem>& row);

}  // namespace orvelo
