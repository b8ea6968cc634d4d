#include "mainwindow/transport/ShuttleController.h"

#include <algorithm>

#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {

ShuttleController::ShuttleController(TransportContext context, QObject* parent) : QObject(parent), context_(context) {}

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
    log::line("SHUTTLE", log::format("Shuttle speed %d -> %d", context_.state.jklSpeed(), speed));
    if (speed < 0) {
        player.setPlaybackRate(1);
        player.startReverse(-speed);
    } else {
        if (player.isReversing()) player.stopReverse();
        player.setPlaybackRate(std::max(speed, 1));
        if (speed == 0) {
            player.pause();
        } else if (!player.isPlaying() || player.isPaused()) {
            player.play();
        }
    }
    context_.state.setJklSpeed(speed);
    if (speed != 1) {
        context_.mirror.relayDirect(OSCCommand::plain(OSCCommand::Case::pause));
        relayPosition();
    }
}

bool ShuttleController::isShuttleEngaged() const {
    return context_.state.jklSpeed() != 0 || context_.player.isReversing();
}

bool ShuttleController::isShuttleActive() const {
    return isShuttleEngaged() || context_.player.shuttleRateShadow() != 1;
}

void ShuttleController::cancelShuttle() {
    if (context_.player.isReversing()) context_.player.stopReverse();
    context_.state.setJklSpeed(0);
}

void ShuttleController::endShuttleBeforePlayRelay() {
    if (!context_.syncEngine.isPairedPrimary() || !isShuttleActive()) return;
    cancelShuttle();
    context_.player.setPlaybackRate(1);
    context_.state.setShuttleEndedForPlayRelay(true);
    relayPosition();
}

double ShuttleController::currentSeconds() const {
    const VideoPlayer& player = context_.player;
    return double(player.currentFrameNumberLive()) / std::max(player.fileInfo().frameRate, 1.0);
}

void ShuttleController::relayPosition() {
    context_.mirror.relayDirect(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, currentSeconds()));
}

}  // namespace orvelo
