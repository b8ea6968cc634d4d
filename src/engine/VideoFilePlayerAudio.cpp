// The programme audio's settings as the application sets them, and its meters.

#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

// The map is handed on as given; setRouting decides how it is read.
void VideoFilePlayer::setAudioRouting(const int32_t* map, bool deviceEnabled) {
    impl_->programmeAudio().setRouting(map, deviceEnabled);
}

void VideoFilePlayer::setAudioChannelMuted(int32_t channel, bool muted) {
    impl_->programmeAudio().setChannelMuted(channel, muted);
}

bool VideoFilePlayer::isAudioChannelMuted(int32_t channel) const {
    return impl_->programmeAudio().channelMuted(channel);
}

// Unlike the routing and the mutes, the clip gain goes to the transport.
void VideoFilePlayer::setClipGainDB(double db) { impl_->transport().setClipGainDb(db); }

// `levels` is the caller's own array, passed on for the programme audio to fill.
void VideoFilePlayer::getAudioLevels(float* levels) const { impl_->programmeAudio().levels(levels); }

}  // namespace orvelo::engine
