#pragma once

// Copies the engine's fresh reading of the loaded file into the current row's cached file
// information, so that the row's length, rate and timecode match what plays.

namespace orvelo {

class PlaylistManager;
class VideoPlayer;

// Skipped while the playlist is reordered, when the player's information is not about the
// current row's file, or when the row already holds this reading (same version).
void updateCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player);

}  // namespace orvelo
