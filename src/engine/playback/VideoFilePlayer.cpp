// The public player: construction and teardown, the reports, and the state the
// application polls (clip, transport, preview queue, RAM buffer).

#include "engine/playback/VideoFilePlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Whole-rate counting, never drop-frame: the transport display, not a device timecode.
std::string transportTimecode(int64_t frame, double rate) {
    // The rate is rounded to whole frames per second: 29.97 counts as 30, so frame 1800 reads
    // 00:01:00:00. A rate that is not finite becomes 0 before rounding, and the floor of 1 keeps
    // the divisions below from dividing by zero.
    const int32_t perSecond = std::max<int32_t>(int32_t(std::lround(std::isfinite(rate) ? rate : 0)), 1);
    const auto counted = int32_t(frame);
    // Hours are not wrapped at 24, while minutes, seconds and frames wrap at their own limits.
    return log::format("%02d:%02d:%02d:%02d", counted / (perSecond * 3600), (counted / (perSecond * 60)) % 60,
                       (counted / perSecond) % 60, counted % perSecond);
}

}  // namespace

VideoFilePlayer::VideoFilePlayer() : impl_(std::make_unique<Impl>()) {}

// The order matters: teardown is begun first, then live pushes are waited for, and only then is
// the Impl destroyed, since a push still under way may be using its parts.
VideoFilePlayer::~VideoFilePlayer() {
    impl_->lifetime().beginTeardown();
    impl_->lifetime().waitForLivePushes();
    impl_.reset();
}

// Gathers the parts the Impl holds under one name each. The Impl itself serves as the writer.
PlayerParts VideoFilePlayer::parts() {
    Impl& p = *impl_;
    return {.clipInfo = p.clipInfo(),
            .media = p.media(),
            .sink = p.sink(),
            .idleOutput = p.idleOutput(),
            .transport = p.transport(),
            .synth = p.synth(),
            .liveCache = p.liveCache(),
            .preview = p.preview(),
            .frameQueue = p.frameQueue(),
            .run = p.run(),
            .nextSlot = p.nextSlot(),
            .startGate = p.startGate(),
            .slotBuilder = p.slotBuilder(),
            .monitorAudio = p.monitorAudio(),
            .bufferMonitor = p.bufferMonitor(),
            .lifetime = p.lifetime(),
            .transitions = p.transitions(),
            .window = p.window(),
            .programmeAudio = p.programmeAudio(),
            .blackCue = p.blackCue(),
            .producerConverter = p.producerConverter(),
            .writer = p};
}

void VideoFilePlayer::cleanup() { impl_->cleanup(); }

void VideoFilePlayer::setVideoEndedCallback(Callback callback) {
    log::line("CALLBACK-SETUP", log::format("Setting video ended callback to: %p", reinterpret_cast<void*>(callback)));
    impl_->transport().setEndedCallback(callback);
}

void VideoFilePlayer::setGateReadyCallback(Callback callback) { impl_->startGate().setReadyCallback(callback); }

void VideoFilePlayer::armStartGate(int64_t fireNs) { impl_->startGate().armAt(fireNs); }

void VideoFilePlayer::armStartGateHold() { impl_->startGate().armHold(); }

// Hands the gate the seek generation as it stands at this call, so a seek has to be requested
// before or after arming with that in mind.
void VideoFilePlayer::armStartGateAfterSeek(int64_t fireNs) {
    impl_->startGate().armAfterSeek(fireNs, impl_->seeks().generation());
}

void VideoFilePlayer::cancelStartGate() { impl_->startGate().cancel(); }

bool VideoFilePlayer::syncCurrentFileInfo() const { return impl_->media().loaded(); }

VideoFileInfo VideoFilePlayer::getFileInfo() const { return impl_->clipInfo().snapshot(); }

std::string VideoFilePlayer::getCurrentFilePath() const { return impl_->clipInfo().path(); }

// Put together from separate reads while a run may be moving on, so the flags and the frame can
// come from slightly different moments. The time and timecode are both worked out from the one
// frame number stored in the state, so those agree with each other.
PlaybackState VideoFilePlayer::getPlaybackState() const {
    PlaybackState state;
    state.isPlaying = impl_->transport().playing();
    state.isPaused = impl_->transport().paused();
    state.sourceNotResponding = impl_->transport().sourceNotResponding();
    state.currentFrame = impl_->transport().frame();
    // Taken once, so the rate and the duration used below come from the same description.
    const VideoFileInfo info = impl_->clipInfo().snapshot();
    const double rate = info.frameRate;
    // A rate of zero, below zero or NaN fails this test and goes to the warning branch, so nothing
    // is divided by it.
    if (rate > 0) {
        // A valid rate arms the warning again, so a later clip with a bad rate is reported too.
        invalidRateReported_.store(false, std::memory_order_relaxed);
        state.currentTime = double(state.currentFrame) / rate;
        // Converts the time back to a frame to check the rounding: frame 150 at 25 fps is 6.0
        // seconds, and 6.0 × 25 gives 150 again. A difference is only logged; the state keeps the
        // frame as read.
        const auto verified = int64_t(std::llround(rate * state.currentTime));
        if (verified != state.currentFrame)
            log::line(
                "PLAYBACK-STATE",
                log::format("PRECISION WARNING: Frame %lld -> Time %.12f -> Verify Frame %lld (diff: %lld)",
                            static_cast<long long>(state.currentFrame), state.currentTime,
                            static_cast<long long>(verified), static_cast<long long>(verified - state.currentFrame)));
    } else if (!invalidRateReported_.exchange(true, std::memory_order_relaxed)) {
        // The exchange lets only the first poll with a bad rate get here. The application may poll
        // often, and later polls stay quiet until a valid rate has been seen. Relaxed order is
        // enough, as the flag guards nothing but this message.
        log::warning("PLAYBACK-STATE", log::format("WARNING: Invalid frame rate %.6f, using time 0.0", rate));
    }
    // A clip that ended short of its counted length has nothing left, not less.
    state.remainingTime = std::max(info.duration - state.currentTime, 0.0);
    // Takes the rate unchecked, since the function copes with zero and non-finite values itself.
    state.timecode = transportTimecode(state.currentFrame, rate);
    return state;
}

bool VideoFilePlayer::isPlaying() const { return impl_->transport().playing(); }

bool VideoFilePlayer::isPaused() const { return impl_->transport().paused(); }

int64_t VideoFilePlayer::getCurrentFrameNumber() const { return impl_->transport().frame(); }

int VideoFilePlayer::playbackRate() const { return impl_->transport().rate(); }

bool VideoFilePlayer::isLooping() const { return impl_->transport().looping(); }

RetainedPixelBuffer VideoFilePlayer::getCurrentFrameAsPixelBuffer() const { return impl_->preview().current(); }

// Returns the count that the preview's drain reports.
int VideoFilePlayer::drainPreviewFrames(PixelBuffer** out, int max, PixelBuffer** current, double* paceFps) {
    const int moved = impl_->preview().drain(out, max, current);
    // The pace is the rate the output is configured for, not the clip's own frame rate. A caller
    // that does not need it passes null.
    if (paceFps != nullptr) *paceFps = impl_->sink().configuredRate();
    return moved;
}

// Two separate reads: the queue can change between them, so the pair is a reading for display and
// not an exact snapshot.
void VideoFilePlayer::getRamBufferStatus(int& level, int& capacity) const {
    level = impl_->frameQueue().size();
    capacity = impl_->frameQueue().capacity();
}

void VideoFilePlayer::setRamBufferDepth(int depth) {
    // The queue is sized from the depth the run reports back, not from the one asked for, so the
    // two stay in step if the run adjusts the request.
    const int kept = impl_->run().setBufferDepth(depth);
    impl_->frameQueue().setCapacity(impl_->queueCapacityFor(kept));
}

void VideoFilePlayer::setOutgoingTransition(int32_t type, double seconds, int32_t direction, uint32_t colour) {
    impl_->transitions().setOutgoingTransition(type, seconds, direction, colour);
}

void VideoFilePlayer::setFTB(double fadeInSeconds, double fadeOutSeconds) {
    impl_->transitions().setFadeToBlack(fadeInSeconds, fadeOutSeconds);
}

}  // namespace orvelo::engine
