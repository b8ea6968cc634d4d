/*
 * Reads and edits the transition and fade values of the playlist's current row. The setters and
 * commit methods only build a mutation; applyTransitionChange looks the row up, runs the mutation
 * and passes the result to the playlist, the project and the player. The row is fetched afresh on
 * each call, so an edit lands on whichever row is current at that moment.
 */
#include "mainwindow/column/TransitionController.h"

#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/column/DraftNumbers.h"
#include "mainwindow/column/TransitionColour.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

namespace orvelo {

TransitionController::TransitionController(PlaylistManager& playlist, ProjectManager& project, VideoPlayer& player,
                                           const AppSettings& settings)
    : playlist_(playlist), project_(project), player_(player), settings_(settings) {}

bool TransitionController::transitionsUnavailable() const {
    return orvelo::transitionsUnavailable(settings_.outputMode.value(), settings_.selectedOutputStableID.value());
}

TransitionRowValues TransitionController::values() const {
    return transitionRowValues(playlist_.currentItem(), transitionsUnavailable());
}

void TransitionController::applyTransitionChange(const std::function<void(PlaylistItem&)>& mutation) {
    auto row = playlist_.currentItem();
    if (!row || row->isFolder()) return;
    // Taken before the mutation, which changes the row in place and would leave nothing to compare
    // with.
    const double fadeInBefore = row->ftbInSeconds;
    const double fadeOutBefore = row->ftbOutSeconds;
    mutation(*row);
    playlist_.updateItem(*row);
    project_.setHasUnsavedChanges(true);
    pushTransitionToPlayer(player_, *row);

    const bool fadesChanged = row->ftbInSeconds != fadeInBefore || row->ftbOutSeconds != fadeOutBefore;
    const PlaybackState& playback = player_.playbackState();
    // A running clip is not seeked. For a clip paused on frame 240, changing the fade-in from 0 to
    // 1.5 seeks to frame 240 again, while changing only the type or colour does not seek.
    if (fadesChanged && player_.isFileLoaded() && (!playback.isPlaying || playback.isPaused))
        player_.seekToFrame(playback.currentFrame);
}

void TransitionController::setTransitionType(TransitionType type) {
    applyTransitionChange([type](PlaylistItem& row) { row.transitionType = type; });
}

void TransitionController::setTransitionDirection(TransitionDirection direction) {
    applyTransitionChange([direction](PlaylistItem& row) { row.transitionDirection = direction; });
}

void TransitionController::setTransitionColour(const QColor& colour) {
    const QString hex = transitionColourHex(colour);
    // Capturing by reference works because the mutation has run by the time applyTransitionChange
    // returns.
    applyTransitionChange([&hex](PlaylistItem& row) { row.transitionColorHex = hex; });
}

QString TransitionController::commitTransitionSeconds(const QString& draft) {
    // Rejected text yields no value, so the write path is skipped and the field gets the stored
    // value back.
    if (const auto seconds = transitionSecondsFromDraft(draft))
        applyTransitionChange([&](PlaylistItem& row) { row.transitionSeconds = *seconds; });
    return formattedTransitionSeconds();
}

QString TransitionController::commitFTBDraft(bool isIn, const QString& draft) {
    // The conditional picks the member itself, not a copy of it, so the assignment writes to the
    // chosen fade.
    if (const auto seconds = fadeSecondsFromDraft(draft))
        applyTransitionChange([&](PlaylistItem& row) { (isIn ? row.ftbInSeconds : row.ftbOutSeconds) = *seconds; });
    return formattedFade(isIn);
}

QString TransitionController::formattedTransitionSeconds() const {
    const auto row = playlist_.currentItem();
    // Without a current row the field shows a length of 1; the fades below fall back to 0.
    return formatG(row ? row->transitionSeconds : 1.0);
}

QString TransitionController::formattedFade(bool isIn) const {
    const auto row = playlist_.currentItem();
    return formatG(row ? (isIn ? row->ftbInSeconds : row->ftbOutSeconds) : 0.0);
}

}  // namespace orvelo
