// The timecode outputs' settings, and the device's timecode for a frame the engine is
// parked on.

#include <algorithm>

#include "engine/playback/VideoFilePlayerImpl.h"

namespace orvelo::engine {

void VideoFilePlayer::setSDITimecodeEmbedEnabled(bool enabled) {
    impl_->timecodeOutputs().setSDITimecodeEmbedEnabled(enabled);
    // A device attached later learns the flag from the next call.
    impl_->sink().setSDITimecodeEmbedEnabled(enabled);
}

void VideoFilePlayer::setSDITimecodeAbsoluteMode(bool absolute) {
    impl_->timecodeOutputs().setSDITimecodeAbsoluteMode(absolute);
}

void VideoFilePlayer::setLTCOutputEnabled(bool enabled) { impl_->timecodeOutputs().setLTCOutputEnabled(enabled); }

void VideoFilePlayer::setLTCAbsoluteMode(bool absolute) { impl_->timecodeOutputs().setLTCAbsoluteMode(absolute); }

void VideoFilePlayer::setLTCChannel(int channel) { impl_->timecodeOutputs().setLTCChannel(channel); }

void VideoFilePlayer::setLTCLevelDB(double db) { impl_->timecodeOutputs().setLTCLevelDB(db); }

void VideoFilePlayer::setAnalogLTCAbsoluteMode(bool absolute) {
    impl_->timecodeOutputs().setAnalogLTCAbsoluteMode(absolute);
}

void VideoFilePlayer::setXLRLTCEnabled(bool enabled) { impl_->timecodeOutputs().setXLRLTCEnabled(enabled); }

void VideoFilePlayer::setXLRLTCChannel(int channel) { impl_->timecodeOutputs().setXLRLTCChannel(channel); }

void VideoFilePlayer::setXLRLTCLevelDB(double db) { impl_->timecodeOutputs().setXLRLTCLevelDB(db); }

void VideoFilePlayer::setXLRLTCAbsoluteMode(bool absolute) { impl_->timecodeOutputs().setXLRLTCAbsoluteMode(absolute); }

void VideoFilePlayer::Impl::updateSinkTimecodeForCurrentFrame() {
    const VideoFileInfo clip = clipInfo_.snapshot();
    if (!(clip.frameRate > 0)) return;
    // Only the device's SDI and BNC values: a parked frame writes no LTC audio.
    DecodedFrame stamp;
    timecodeOutputs_.stampDeviceTimecodes(stamp, std::max<int64_t>(transport_.frame(), 0), clip);
    sink_.setNextFrameTimecodes(stamp);
}

}  // namespace orvelo::engine
