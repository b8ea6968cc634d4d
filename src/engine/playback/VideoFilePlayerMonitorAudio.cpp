// The monitor's settings: the sound device, its rate and the lanes go to the monitor
// alone; a negative delay becomes extra picture latency on the attached device.

#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"

namespace orvelo::engine {

void VideoFilePlayer::setMonitorAudio(bool enabled, const std::string& deviceUid) {
    impl_->monitorAudio().setMonitorAudio(enabled, deviceUid);
}

void VideoFilePlayer::setMonitorRouting(const int32_t* map, int laneCount) {
    impl_->monitorAudio().setRouting(map, laneCount);
}

void VideoFilePlayer::setMonitorSampleRate(double hz) { impl_->monitorAudio().setSampleRate(hz); }

void VideoFilePlayer::setMonitorAudioDelayMs(int ms) {
    const int pictureLatencyMs = impl_->monitorAudio().setDelayMs(ms);
    impl_->sink().setExtraVideoLatencyMs(pictureLatencyMs);
}

}  // namespace orvelo::engine
