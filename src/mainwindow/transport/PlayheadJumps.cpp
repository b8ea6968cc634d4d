/*
 * Moves the playhead to the first or last frame of the current row's section and leaves the clip
 * paused. Each jump is offered to the mirror first and does nothing locally when it is taken.
 * Otherwise the shuttle and playback stop before the seek, so the clip does not roll on from the
 * new frame. The end flag set here decides where the next play begins.
 */
#include "mainwindow/transport/PlayheadJumps.h"

#include <algorithm>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

std::int64_t lastFrameOrZero(const std::optional<PlaylistItem>& row) {
    // A clip with no frames gives 0 instead of −1.
    return row ? std::max<std::int64_t>(row->fileInfo.totalFrames - 1, 0) : 0;
}

}  // namespace

PlayheadJumps::PlayheadJumps(TransportContext context, ShuttleController& shuttle, PlayPauseController& playPause,
                             QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle), playPause_(playPause) {}

void PlayheadJumps::jumpToStart() {
    if (context_.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::jumpToStart))) return;
    context_.state.setHasReachedEnd(false);
    stopAndPause();
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const std::int64_t start = trimInPosition(row);
    context_.state.setScrubFrame(double(start));
    VideoPlayer& player = context_.player;
    // The seek hands a pending start gate of the mirror on first.
    const std::int64_t target = std::min(lastFrameOrZero(row), start);
    // A row that starts in black has its first frame sought without showing the picture.
    if (row && row->startInBlack)
        player.seekToFrameInBlack(target);
    else
        player.seekToFrame(target);
}

void PlayheadJumps::jumpToEnd() {
    if (context_.mirror.interceptTransport(OSCCommand::plain(OSCCommand::Case::jumpToEnd))) return;
    stopAndPause();
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    // The shuttle and playback have already been stopped by now, even without a row.
    if (!row) return;
    // OUT is exclusive, so OUT 200 gives 199; in a file of 150 frames the target is held to 149.
    const std::int64_t target = std::clamp<std::int64_t>(trimOutPosition(row) - 1, 0, lastFrameOrZero(row));
    // Makes the next play start from IN, although this frame still lies inside the section.
    context_.state.setHasReachedEnd(true);
    context_.state.setScrubFrame(double(target));
    context_.player.seekToFrame(target);
}

void PlayheadJumps::stopAndPause() {
    shuttle_.stopJKLShuttle();
    playPause_.pauseIfPlaying();
    VideoPlayer& player = context_.player;
    if (player.playerRef() != nullptr) player.setReviewMode(context_.state.reviewMode());
}

}  // namespace orvelo
