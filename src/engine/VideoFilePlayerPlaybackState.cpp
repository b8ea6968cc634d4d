/*
 * Builds the transport state that callers poll. Flags and frame number are read one after another
 * from atomics and the clip information is copied under its lock, so a change in between can show
 * in only some of them. Time, remaining time and timecode all derive from the one frame number
 * stored in the result.
 */
#include <algorithm>
#include <cmath>

#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Whole-rate counting, never drop-frame: the transport display, not a device timecode.
std::string transportTimecode(int64_t frame, double rate) {
    // At least 1, so the divisions below are defined for a zero, negative or non-finite rate;
    // 29.97 counts as 30.
    const int32_t perSecond = std::max<int32_t>(int32_t(std::lround(std::isfinite(rate) ? rate : 0)), 1);
    const auto counted = int32_t(frame);
    // Frame 1805 at 29.97 gives 00:01:00:05. Hours do not wrap at 24.
    return log::format("%02d:%02d:%02d:%02d", counted / (perSecond * 3600), (counted / (perSecond * 60)) % 60,
                      (counted / perSecond) % 60, counted % perSecond);
}

}  // namespace

PlaybackState VideoFilePlayer::getPlaybackState() const {
    PlaybackState state;
    state.isPlaying = impl_->playing;
    state.isPaused = impl_->paused;
    state.currentFrame = impl_->currentFrame;
    const VideoFileInfo info = impl_->fileInfoSnapshot();
    const double rate = info.frameRate;
    if (rate > 0) {
        state.currentTime = double(state.currentFrame) / rate;
        // Checks that the time leads back to its frame, as 100 at 25 fps gives 4.0 s and 100
        // again. A mismatch is only logged.
        const auto verified = int64_t(std::llround(rate * state.currentTime));
        if (verified != state.currentFrame)
            log::line("PLAYBACK-STATE",
                      log::format("PRECISION WARNING: Frame %lld -> Time %.12f -> Verify Frame %lld (diff: %lld)",
                                 static_cast<long long>(state.currentFrame), state.currentTime,
                                 static_cast<long long>(verified),
                                 static_cast<long long>(verified - state.currentFrame)));
    } else {
        log::line("PLAYBACK-STATE", log::format("WARNING: Invalid frame rate %.6f, using time 0.0", rate));
    }
    state.remainingTime = info.duration - state.currentTime;
    state.timecode = transportTimecode(state.currentFrame, rate);
    return state;
}

}  // namespace orvelo::engine
