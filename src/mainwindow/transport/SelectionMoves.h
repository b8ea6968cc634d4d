#pragma once

// The Up and Down keys: the selection moves one row through every row of the playlist
// (folders and rows of collapsed folders included), stopping at either end.

namespace orvelo {

class PlaylistManager;

// Nothing on an empty playlist; with nothing selected both select the first row.
void selectPreviousInPlaylist(PlaylistManager& playlist);
void selectNextInPlaylist(PlaylistManager& playlist);

}  // namespace orvelo
