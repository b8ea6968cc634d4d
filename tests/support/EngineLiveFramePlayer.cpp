/*
 * Forwards a live-frame receiver's calls to the C functions of a real engine player, which it
 * creates and owns.
 */
#include "EngineLiveFramePlayer.h"

namespace orvelo::test {

EngineLiveFramePlayer::EngineLiveFramePlayer(int width, int height, double fps) : handle_(player_create()) {
    player_set_default_output_format(handle_, width, height, fps);
    gate_.setPlayerRef(handle_);
}

EngineLiveFramePlayer::~EngineLiveFramePlayer() {
    // The gate lets go of the player before it is destroyed, so it never holds a dead handle.
    gate_.setPlayerRef(nullptr);
    player_destroy(handle_);
}

OutputRaster EngineLiveFramePlayer::synthOutputRaster() const {
    OutputRaster raster;
    player_get_synth_output_spec(handle_, &raster.width, &raster.height, &raster.fps);
    return raster;
}

bool EngineLiveFramePlayer::refreshCuedLiveSynth() { return player_refresh_cued_live_synth(handle_); }

void EngineLiveFramePlayer::dropLiveSynth(const QString& rowKey) {
    player_drop_live_synth(handle_, rowKey.toUtf8().constData());
}

}  // namespace orvelo::test
