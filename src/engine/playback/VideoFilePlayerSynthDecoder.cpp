// The decoder thread's loop for synthetic clips: every frame shows the clip's one
// picture (for a live page, whichever is current when the frame is made), with the same
// seeks, loops, trims and slot building as a movie's frames.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

using Kind = DecodedFrame::Kind;

class SynthDecoderRun {
public:
    explicit SynthDecoderRun(VideoFilePlayer::Impl& impl)
        : p_(impl), run_(impl.run()), seeks_(impl.seeks()), transport_(impl.transport()), queue_(impl.frameQueue()),
          clip_(impl.clipInfo().snapshot()) {}
    void run();

private:
    void serveSeekRequest();
    // The frame the clip ends before: trim OUT inside the clip, else its length; -1 for none.
    int64_t endFrame() const;
    // At the end: back to IN when looping (true), else the end marker (false).
    bool loopOrEnd();
    void pushEndMarker();
    // The linked audio from the decoder's position on.
    void attachAudio();
    // After a loop window's last frame: true when the pre-rolled IN carries on.
    bool carryOnThroughLoopWindow();

    VideoFilePlayer::Impl& p_;
    PlaybackRun& run_;
    SeekHandoff& seeks_;
    TransportState& transport_;
    DecodedFrameQueue& queue_;
    // Read once: a synthetic clip's information does not change while it plays.
    const VideoFileInfo clip_;
    Kind nextKind_ = Kind::Frame;
};

void SynthDecoderRun::run() {
    log::line("DECODER",
              log::format("decoderLoopSynth starting (cursor=%lld, total=%lld)",
                          static_cast<long long>(run_.decoderPosition()), static_cast<long long>(clip_.totalFrames)));
    run_.setDecoderRunning(true);
    p_.slotBuilder().startRun(clip_.frameRate);
    p_.window().close();
    p_.dropLoopPreroll("decoder start");
    attachAudio();

    while (!run_.decoderStopRequested()) {
        if (seeks_.pending()) serveSeekRequest();
        if (transport_.paused() && nextKind_ == Kind::Frame) {
            std::this_thread::sleep_for(kPausedPoll);
            continue;
        }
        // A live page's newest picture is taken once the frame can be queued at once.
        if (!queue_.waitForRoom()) break;
        const RetainedPixelBuffer picture = p_.synth().picture();
        if (!picture) {
            log::error("DECODER", "synth frame missing, exiting");
            break;
        }
        const int64_t position = run_.decoderPosition();
        const int64_t end = endFrame();
        // A frame that starts a loop or lands a seek is made even at the end, so that a
        // range that is empty still moves on instead of spinning.
        if (nextKind_ == Kind::Frame && end >= 0 && position >= end) {
            if (loopOrEnd()) continue;
            break;
        }
        // A looping clip's first frame after a seek or a wrap shows as it is, unless a window runs.
        const VideoFilePlayer::Impl::QueuedFrame queued = p_.queueDecodedFrame(
            picture, position, clip_, nextKind_, nextKind_ == Kind::Frame || !transport_.looping());
        nextKind_ = Kind::Frame;
        // A frame OUT moved before is not made again: the check above ends or wraps the clip.
        if (queued.pastTrimOut) continue;
        if (!queued.pushed) break;
        run_.setDecoderPosition(position + 1);
        if (queued.windowDone) {
            // The window showed the clip's last frames: it ends here, or wraps through its IN.
            if (!queued.loopWindow) {
                pushEndMarker();
                break;
            }
            carryOnThroughLoopWindow();
        }
    }

    p_.abandonWindowAtTeardown();
    p_.programmeAudio().releaseAudioOutput();
    run_.setDecoderRunning(false);
    log::line("DECODER", "decoderLoopSynth finished");
}

void SynthDecoderRun::serveSeekRequest() {
    const double target = seeks_.takeTarget();
    if (target >= 0) {
        if (p_.window().isOpen()) p_.cancelFadeAndRewind("seek");
        queue_.drain();
        int64_t frame = clip_.frameRate > 0 ? std::llround(target * clip_.frameRate) : 0;
        frame = std::max<int64_t>(frame, 0);
        if (clip_.totalFrames >= 1) frame = std::min(frame, clip_.totalFrames - 1);
        run_.setDecoderPosition(frame);
        transport_.setFrame(frame);
        seeks_.startRunGeneration();
        nextKind_ = Kind::AfterSeek;
        attachAudio();
    }
    seeks_.settle();
}

int64_t SynthDecoderRun::endFrame() const {
    const int64_t trimOut = transport_.trimOut();
    if (trimOut > 0 && (trimOut < clip_.totalFrames || clip_.totalFrames < 1)) return trimOut;
    return clip_.totalFrames >= 1 ? clip_.totalFrames : -1;
}

bool SynthDecoderRun::loopOrEnd() {
    if (transport_.looping() && !run_.decoderStopRequested()) {
        if (p_.window().isOpen()) p_.cancelFadeAndRewind("loop wrap");
        const int64_t loopIn = transport_.trimIn();
        log::line("DECODER", log::format("synth EOF \u2014 looping to IN=%lld", static_cast<long long>(loopIn)));
        run_.setDecoderPosition(std::max<int64_t>(loopIn, 0));
        nextKind_ = Kind::LoopRestart;
        attachAudio();
        return true;
    }
    pushEndMarker();
    return false;
}

void SynthDecoderRun::attachAudio() {
    const double rate = clip_.frameRate;
    p_.attachAudioAt(rate > 0 ? double(run_.decoderPosition()) / rate : 0.0);
}

void SynthDecoderRun::pushEndMarker() {
    queue_.push(DecodedFrame::endMarker(p_.nextClip().nextClipPreRolled() ? Kind::EndWithNextClip : Kind::EndOfClip));
}

bool SynthDecoderRun::carryOnThroughLoopWindow() {
    const std::optional<int64_t> carryOn = p_.carryOnThroughLoopWindow();
    if (!carryOn) return false;
    run_.setDecoderPosition(*carryOn);
    attachAudio();
    return true;
}

}  // namespace

void VideoFilePlayer::Impl::decoderLoopSynth() { SynthDecoderRun(*this).run(); }

}  // namespace orvelo::engine
