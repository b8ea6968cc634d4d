/*
 * Turns volume edits into changes of the current playlist row, then marks the project and updates
 * the player. Each setter looks the row up anew and returns early when the value is already
 * stored, so a control that echoes its own value does not mark the project as changed. Typed text
 * ends in the same gain setter as other edits.
 */
#include "mainwindow/column/ClipVolumeController.h"

#include <cmath>

#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/column/DraftNumbers.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {

ClipVolumeController::ClipVolumeController(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player)
    : playlist_(playlist), project_(project), player_(player) {}

ClipVolumeValues ClipVolumeController::values() const {
    const auto row = playlist_.currentItem();
    if (!row) return {};
    return {!row->isFolder(), row->gainDB, row->clipMuted};
}

void ClipVolumeController::applyClipGain(double dB) {
    // A NaN or infinite gain would make the row, the project file and the status unreadable.
    if (!std::isfinite(dB)) return;
    auto row = playlist_.currentItem();
    if (!row || row->isFolder() || row->gainDB == dB) return;
    row->gainDB = dB;
    playlist_.updateItem(*row);
    project_.setHasUnsavedChanges(true);
    // The player gets the gain worked out from the whole row: dialling −6 on a muted clip stores
    // −6 while the clip stays silent.
    player_.setClipGain(playbackGainDB(*row));
}

void ClipVolumeController::applyClipMute(bool muted) {
    auto row = playlist_.currentItem();
    if (!row || row->isFolder() || row->clipMuted == muted) return;
    row->clipMuted = muted;
    playlist_.updateItem(*row, muted ? QStringLiteral("Mute Clip") : QStringLiteral("Unmute Clip"));
    project_.setHasUnsavedChanges(true);
    player_.setClipGain(playbackGainDB(*row));
}

QString ClipVolumeController::commitClipGainDraft(const QString& draft) {
    if (const auto gain = clipGainFromDraft(draft)) applyClipGain(*gain);
    // Read back from the row, so rejected text gives way to the stored gain.
    return formattedClipGain();
}

QString ClipVolumeController::formattedClipGain() const { return orvelo::formattedClipGain(values().gain); }

}  // namespace orvelo
