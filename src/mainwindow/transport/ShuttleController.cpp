/*
 * Turns shuttle speeds into engine calls and keeps the stored speed, the engine and the mirrored
 * Backup in step. pressJ() and pressL() pick the next speed and hand it to applyShuttleSpeed(),
 * which first drops a pending resume and the old reverse watch, then sets rate, pause or reverse
 * play. Two scheduled tasks form the controller's own state: the reverse watch, which reschedules
 * itself while reverse play runs, and the delayed resume after a seek. The speed itself lives in
 * the view state, so other code can see it.
 */
#include "mainwindow/transport/ShuttleController.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>

#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {

ShuttleController::ShuttleController(TransportContext context, QObject* parent) : QObject(parent), context_(context) {}

// Cancels both scheduled tasks; claimPlayhead() also tells the other owners of a resume to drop
// theirs.
ShuttleController::~ShuttleController() {
    stopReverseWatch();
    claimPlayhead();
}

int ShuttleController::nextReverseSpeed(int current) {
    switch (current) {
    case -2: return -4;
    case -4: return -8;
    case -8: return -16;
    case -16: return -32;
    default: return -2;
    }
}

int ShuttleController::nextForwardSpeed(int current) {
    // Leaving reverse or standstill skips normal speed: from -8, or from 0, L goes straight to 2.
    if (current <= 1) return 2;
    switch (current) {
    case 2: return 4;
    case 4: return 8;
    case 8: return 16;
    case 16: return 32;
    default: return 1;
    }
}

void ShuttleController::pressJ() { applyShuttleSpeed(nextReverseSpeed(context_.state.jklSpeed())); }

void ShuttleController::pressL() { applyShuttleSpeed(nextForwardSpeed(context_.state.jklSpeed())); }

void ShuttleController::applyShuttleSpeed(int speed) {
    VideoPlayer& player = context_.player;
    PlaylistViewState& state = context_.state;
    log::line("SHUTTLE", log::format("Shuttle speed %d -> %d", state.jklSpeed(), speed));
    // A resume left over from a seek would otherwise call play() up to 80 ms later, in the middle
    // of the new speed.
    claimPlayhead();
    stopReverseWatch();
    // A reverse play running takes a new reverse speed on from the picture on air: stopping
    // it first would flush the output and hold that picture until reverse play restarts.
    const bool reverseGoesOn = speed < 0 && player.isReversing();
    if (player.playerRef() != nullptr && !reverseGoesOn) player.stopReverse();
    // Read before setJklSpeed() overwrites it. Only speeds of magnitude 2 or more count as
    // shuttling, so going from 1 to 2 relays a pause, while going from 2 to 4 relays nothing.
    const int previousMagnitude = std::abs(state.jklSpeed());
    const bool wasShuttling = previousMagnitude >= 2;
    if (!wasShuttling && std::abs(speed) >= 2) context_.mirror.relayDirect(OSCCommand::plain(OSCCommand::Case::pause));
    state.setJklSpeed(speed);
    if (player.playerRef() != nullptr) player.setReviewMode(state.reviewMode());

    if (speed == 0) {
        setNormalRate();
        pauseIfPlaying();
        if (wasShuttling) relayPosition();
    } else if (speed < 0) {
        setNormalRate();
        pauseIfPlaying();
        if (player.playerRef() != nullptr) player.startReverse(std::max(-speed, 1));
        startReverseWatch();
    } else {
        state.setIsResettingPlayback(false);
        if (player.playerRef() != nullptr) player.setPlaybackRate(speed);
        // When the clip already rolls, the new rate is enough and no second play() is sent.
        if (!isRolling()) player.play();
        if (speed == 1 && wasShuttling) shuttleResyncToLockedPlayback();
    }
}

void ShuttleController::stopJKLShuttle() {
    claimPlayhead();
    stopReverseWatch();
    context_.state.setJklSpeed(0);
    if (context_.player.playerRef() != nullptr) context_.player.stopReverse();
    setNormalRate();
}

void ShuttleController::shuttleResyncToLockedPlayback() {
    const SyncEngine& sync = context_.syncEngine;
    if (!sync.isPairedPrimary() || sync.linkState() != SyncLinkState::connected || !sync.peerMirroring()) return;
    // The position goes out before the gated play, so the Backup is told the frame to play from
    // first; the local play comes last.
    relayPosition();
    context_.mirror.relayGatedPlayForLocalResume();
    context_.player.play();
}

bool ShuttleController::isShuttleEngaged() const {
    return context_.state.jklSpeed() != 0 || reverseWatch_.has_value() || context_.player.isReversing();
}

bool ShuttleController::isShuttleActive() const {
    return isShuttleEngaged() || context_.player.shuttleRateShadow() != 1;
}

// Unlike stopJKLShuttle(), this does not claim the playhead, so a pending resume stays scheduled.
void ShuttleController::cancelShuttle() {
    stopReverseWatch();
    if (context_.player.isReversing()) context_.player.stopReverse();
    context_.state.setJklSpeed(0);
}

void ShuttleController::forgetShuttle() {
    stopReverseWatch();
    context_.state.setJklSpeed(0);
}

void ShuttleController::endShuttleBeforePlayRelay() {
    // The shuttle is tested before stopJKLShuttle() clears the speed and the rate that the test
    // reads.
    if (!context_.syncEngine.isPairedPrimary() || !isShuttleActive()) return;
    stopJKLShuttle();
    context_.state.setShuttleEndedForPlayRelay(true);
    relayPosition();
}

void ShuttleController::seekPreservingPlayState(std::int64_t frame) {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    VideoPlayer& player = context_.player;
    PlaylistViewState& state = context_.state;
    // A jump right after another still owes the play the first one paused.
    const bool resumeOwed = pendingResume_.has_value();
    if (player.playerRef() != nullptr) player.setReviewMode(state.reviewMode());
    // This clears pendingResume_ by way of claimPlayhead(), which is why resumeOwed had to be read
    // above.
    stopJKLShuttle();
    state.setHasReachedEnd(false);
    const std::int64_t lastFrame = std::max<std::int64_t>(row->fileInfo.totalFrames - 1, 0);
    // In a 100-frame file 150 becomes 99 and -5 becomes 0; a file with no frames gives 0.
    const std::int64_t target = std::clamp<std::int64_t>(frame, 0, lastFrame);
    state.setScrubFrame(double(target));
    const bool wasPlaying = isRolling();
    if (wasPlaying && player.playerRef() != nullptr) player.pause();
    // seekToFrame is the gated seek: it hands on a pending start gate of the mirror first.
    player.seekToFrame(target);
    // With a jump during play and another 50 ms later, the second finds the player paused but a
    // resume owed, so it schedules a new one and play returns 80 ms after the second jump.
    if (!wasPlaying && !resumeOwed) return;
    QPointer<ShuttleController> self(this);
    pendingResume_ = appScheduler().schedule(kPreservingResumeDelay, [self] {
        if (!self) return;
        self->pendingResume_.reset();
        // A drag that is under way at this moment keeps the playhead, so play is not started.
        if (!self->context_.state.isScrubbing()) self->context_.player.play();
    });
}

void ShuttleController::claimPlayhead() {
    if (pendingResume_) appScheduler().cancel(*pendingResume_);
    pendingResume_.reset();
    // Sent even when nothing was pending here, since another owner may still hold a resume.
    emit playheadClaimed();
}

double ShuttleController::currentSeconds() const {
    const VideoPlayer& player = context_.player;
    if (player.playerRef() == nullptr) return 0;
    // Rates below 1, including an unset 0, count as 1 to avoid dividing by zero. Frame 75 at 25
    // fps gives 3 seconds.
    return double(player.currentFrameNumberLive()) / std::max(player.fileInfo().frameRate, 1.0);
}

void ShuttleController::relayPosition() {
    context_.mirror.relayDirect(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, currentSeconds()));
}

void ShuttleController::startReverseWatch() {
    QPointer<ShuttleController> self(this);
    reverseWatch_ = appScheduler().schedule(kReverseWatchInterval, [self] {
        if (!self) return;
        // Each task runs once. Its id is cleared before the tick, which either ends the shuttle or
        // stores the id of the next task.
        self->reverseWatch_.reset();
        self->reverseWatchTick();
    });
}

void ShuttleController::stopReverseWatch() {
    if (reverseWatch_) appScheduler().cancel(*reverseWatch_);
    reverseWatch_.reset();
}

void ShuttleController::reverseWatchTick() {
    VideoPlayer& player = context_.player;
    // Normal forward play has taken over, or the engine stopped at the clip's start.
    if (isRolling() || player.playerRef() == nullptr || !player.isReversing()) {
        endReverseShuttle();
        return;
    }
    // Brings the published state up to date first, so that the playhead takes the frame reached
    // now.
    player.updatePlaybackState();
    context_.state.setScrubFrame(double(player.playbackState().currentFrame));
    startReverseWatch();
}

void ShuttleController::endReverseShuttle() {
    if (context_.player.playerRef() != nullptr) context_.player.stopReverse();
    stopReverseWatch();
    context_.state.setJklSpeed(0);
}

void ShuttleController::setNormalRate() {
    if (context_.player.playerRef() != nullptr) context_.player.setPlaybackRate(1);
}

// A paused clip does not count as rolling, even if isPlaying() still reports true.
bool ShuttleController::isRolling() const { return context_.player.isPlaying() && !context_.player.isPaused(); }

void ShuttleController::pauseIfPlaying() {
    if (isRolling()) context_.player.pause();
}

}  // namespace orvelo
