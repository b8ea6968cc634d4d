#include "mainwindow/transport/ScrubFrameFollower.h"

#include "mainwindow/PlaylistViewState.h"
#include "player/VideoPlayer.h"

namespace orvelo {

ScrubFrameFollower::ScrubFrameFollower(PlaylistViewState& state, VideoPlayer& player, QObject* parent)
    : QObject(parent), state_(state), player_(player) {
    connect(&player_, &VideoPlayer::playbackStateChanged, this, &ScrubFrameFollower::follow);
}

void ScrubFrameFollower::follow() {
    if (state_.isScrubbing()) return;
    state_.setScrubFrame(double(player_.playbackState().currentFrame));
}

}  // namespace orvelo
