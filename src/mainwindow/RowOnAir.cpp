/*
 * Finds the playlist row whose file the output is showing. rowOnAir returns the current row unless
 * isRowCueing says its clip is still in flight; then it looks up the path the player has loaded
 * among the rows.
 */
#include "mainwindow/RowOnAir.h"

#include <algorithm>

#include "mainwindow/transport/MediaPaths.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {

std::optional<PlaylistItem> rowOnAir(const PlaylistManager& playlist, const VideoPlayer& player) {
    std::optional<PlaylistItem> current = playlist.currentItem();
    if (!current || !isRowCueing(playlist, player, *current)) return current;
    const std::optional<QString> onAir = loadedMediaPath(player);
    // Nothing on air, or the cue reloads the file on air: the current row is what shows.
    if (!onAir || *onAir == current->filePath()) return current;
    const QList<PlaylistItem>& rows = playlist.items();
    // When several rows use the same file, the first in list order is returned.
    const auto holder = std::find_if(rows.begin(), rows.end(), [&onAir](const PlaylistItem& row) {
        return !row.isFolder() && row.filePath() == *onAir;
    });
    if (holder == rows.end()) return std::nullopt;
    return *holder;
}

bool isRowCueing(const PlaylistManager& playlist, const VideoPlayer& player, const PlaylistItem& row) {
    const std::optional<QString>& inFlight = player.clipInFlight();
    if (!inFlight) return false;
    const std::optional<PlaylistItem> current = playlist.currentItem();
    // Both tests are needed: another row with the same file has a different id, and the current
    // row may not be the clip in flight.
    return current && current->id == row.id && *inFlight == row.filePath();
}

}  // namespace orvelo
