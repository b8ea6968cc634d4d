#pragma once

// Which row the output shows. A cue runs on the player's worker while the clip before it
// plays on (a large still takes seconds to draw), so the current row is not always the row
// on air: the readouts follow the row on air, and the cued row says it is on its way.

#include <optional>

namespace orvelo {

struct PlaylistItem;
class PlaylistManager;
class VideoPlayer;

// The current row; while the current row's clip is still being cued and the engine holds
// another file, the row of that file instead (none when no row holds it any more).
std::optional<PlaylistItem> rowOnAir(const PlaylistManager& playlist, const VideoPlayer& player);

// The row is the current one and its clip's load or cue has not landed yet.
bool isRowCueing(const PlaylistManager& playlist, const VideoPlayer& player, const PlaylistItem& row);

}  // namespace orvelo
