/*
 * Works out the toggled row on a copy, then hands it to the playlist as one named edit and marks
 * the project changed.
 */
#include "mainwindow/transport/LoopButtonAction.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

namespace orvelo {

PlaylistItem loopToggled(PlaylistItem row) {
    // Switching loop off does not bring back the auto modes that switching it on cleared.
    if (row.isLooping) {
        row.isLooping = false;
        return row;
    }
    row.isLooping = true;
    row.autoplayNext = false;
    row.autoplayFirst = false;
    return row;
}

void toggleLoopFromButton(PlaylistManager& playlist, ProjectManager& project) {
    const std::optional<PlaylistItem> row = playlist.currentItem();
    if (!row) return;
    playlist.updateItem(loopToggled(*row), QStringLiteral("Toggle Loop"));
    project.setHasUnsavedChanges(true);
}

}  // namespace orvelo
