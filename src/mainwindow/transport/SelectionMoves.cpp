#include "mainwindow/transport/SelectionMoves.h"

#include <algorithm>

#include "model/PlaylistManager.h"

namespace orvelo {

namespace {

// An anchor left outside the list (rows removed since) is brought back into it.
void moveSelection(PlaylistManager& playlist, int by) {
    if (playlist.items().isEmpty()) return;
    const int last = int(playlist.items().size()) - 1;
    playlist.selectItem(std::clamp(playlist.selectedIndex() + by, 0, last));
}

}  // namespace

void selectPreviousInPlaylist(PlaylistManager& playlist) { moveSelection(playlist, -1); }

void selectNextInPlaylist(PlaylistManager& playlist) { moveSelection(playlist, 1); }

}  // namespace orvelo
