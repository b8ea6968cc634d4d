/*
 * Moves the playhead by whole frames and leaves the clip paused. A step first stops what is
 * moving, then works out the target from the scrub position in the shared view state, seeks there
 * and relays the result to the mirror.
 */
#include "mainwindow/transport/FrameStepper.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/ClipFrameRate.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/Playhead.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {

FrameStepper::FrameStepper(TransportContext context, ShuttleController& shuttle, PlayPauseController& playPause,
                           QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle), playPause_(playPause) {}

std::int64_t FrameStepper::secondInFrames() const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const double rate = row ? usableFrameRate(*row) : kFallbackFrameRate;
    // A rate of 23.976 gives 24; the lower bound keeps a one-second step from becoming zero
    // frames.
    return std::max<std::int64_t>(std::llround(rate), 1);
}

void FrameStepper::stepFrame(std::int64_t frames) {
    VideoPlayer& player = context_.player;
    PlaylistViewState& state = context_.state;
    if (player.playerRef() != nullptr) player.setReviewMode(state.reviewMode());
    // Read before the shuttle and playback are stopped, as it decides below whether a pause is
    // relayed.
    const bool wasPlaying = playPause_.isRolling();
    shuttle_.stopJKLShuttle();
    playPause_.pauseIfPlaying();

    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || row->fileInfo.totalFrames <= 0) return;
    const std::int64_t total = row->fileInfo.totalFrames;
    // In a clip of 100 frames a scrub position of 100 is taken as 99, the last valid frame.
    const std::int64_t current = std::clamp<std::int64_t>(state.roundedScrubFrame(), 0, total - 1);
    const std::int64_t target = Playhead::step(current, frames, total);
    // A step that cannot move keeps the end flag.
    if (target != current) state.setHasReachedEnd(false);
    state.setScrubFrame(double(target));
    // seekToFrame hands a pending start gate of the mirror on first and refreshes the
    // published state when the engine accepts.
    player.seekToFrame(target);

    SyncMirror& mirror = context_.mirror;
    if (wasPlaying) mirror.relayDirect(OSCCommand::plain(OSCCommand::Case::pause));
    // Sent as seconds: frame 50 at 25 frames per second goes out as 2.0.
    mirror.relayDirect(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, double(target) / usableFrameRate(*row)));
}

}  // namespace orvelo
