/*
 * Edits the current row's trim and cue-in-black flag and carries the change to the project and the
 * player. The trim commands first offer themselves to the mirror, then edit a local copy of the
 * row and end in commitTrim. The cue-in-black toggle skips both the mirror and commitTrim, as it
 * moves no range, and updates the picture through applyCueBlackToEngine instead.
 */
#include "mainwindow/transport/TrimController.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/TrimMath.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {

TrimController::TrimController(TransportContext context, FollowTargetPreloader& preloader,
                               PlayPauseController& playPause, QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader), playPause_(playPause) {}

void TrimController::setInAtPlayhead() {
    // Comes before the row is read, so a command the mirror takes over leaves the playlist
    // untouched here.
    if (context_.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::markIn))) return;
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    // Worked out against the OUT the row already has, which keeps the new IN before it.
    row->inFrame = inFrameAtPlayhead(*row, context_.state.roundedScrubFrame());
    commitTrim(*row, QStringLiteral("Set IN Point"));
}

void TrimController::setOutAtPlayhead() {
    if (context_.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::markOut))) return;
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    row->outFrame = outFrameAtPlayhead(*row, context_.state.roundedScrubFrame());
    commitTrim(*row, QStringLiteral("Set OUT Point"));
}

void TrimController::clearTrim() {
    if (context_.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::clearTrim))) return;
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || (!row->inFrame && !row->outFrame)) return;
    row->inFrame.reset();
    row->outFrame.reset();
    commitTrim(*row, QStringLiteral("Clear IN/OUT"));
}

void TrimController::commitTrim(const PlaylistItem& row, const QString& undoLabel) {
    // The row is a copy, so the edit takes hold in the playlist through this call; the loop range
    // is then set from the same copy.
    context_.playlist.updateItem(row, undoLabel);
    context_.project.setHasUnsavedChanges(true);
    applyLoopMode(context_.player, row);
    preloader_.refreshAutoNextPreload();
}

void TrimController::toggleStartInBlack() {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    // Kept from before the flip, because the engine step needs to know which way the flag went.
    const bool wasOn = row->startInBlack;
    row->startInBlack = !wasOn;
    context_.playlist.updateItem(*row, QStringLiteral("Toggle Cue in Black"));
    context_.project.setHasUnsavedChanges(true);
    applyCueBlackToEngine(*row, wasOn);
}

void TrimController::applyCueBlackToEngine(const PlaylistItem& row, bool wasOn) {
    VideoPlayer& player = context_.player;
    // A playing clip is left alone: the cue arms black before its next load.
    if (!player.isFileLoaded() || !playPause_.playerHasLoaded(row) || playPause_.isRolling()) return;
    // Runs before the position check, so turning the flag off drops the black cue even when the
    // playhead has left the IN frame.
    if (wasOn) player.clearCueBlack();
    const std::int64_t in = cueFrame(row);
    // Away from the cue frame the picture stays: with a cue at 50 and the playhead at 80, turning
    // the flag on shows no black.
    if (in != context_.state.roundedScrubFrame()) return;
    if (wasOn) {
        // The gated seek: it hands a pending start gate of the mirror to the engine first.
        player.seekToFrame(in);
    } else {
        player.cueBlackFrame();
    }
}

}  // namespace orvelo
