// The transition window on the decoder thread: when it opens (a fixed number of frames
// before the clip's end, with a next clip, the clip's own IN or black to go into), what
// ends it early, and how it closes, crediting the next clip with the frames it showed or
// rewinding the next clip's pre-roll so that the switch still enters it at its IN.

#include <algorithm>
#include <cmath>

#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

bool VideoFilePlayer::Impl::transitionsApply() const {
    const SinkSlot::RunPacing& pacing = sink_.pacing();
    return pacing.device == nullptr || pacing.fixedOutput;
}

RetainedPixelBuffer VideoFilePlayer::Impl::maybeBlendTransition(const RetainedPixelBuffer& picture, int64_t frame,
                                                                const VideoFileInfo& clip) {
    if (!picture) return {};
    if (!window_.isOpen()) {
        const std::optional<WindowOpening> opening = windowOpeningAt(frame, clip);
        if (!opening) return {};
        PreRolledAudio incoming = opening->intoBlack ? PreRolledAudio{} : nextSlot_.takeWindowAudio();
        window_.open(*opening, std::move(incoming), programmeAudio_.sources().totalChannels());
    } else if (const char* reason = reasonToEndWindow()) {
        cancelFadeAndRewind(reason);
        return {};
    }
    TransitionWindow::Blended blended = window_.blendNext(*picture, nextSlot_);
    if (blended.cancelReason != nullptr) {
        if (blended.hardCut) nextSlot_.setHardCut();
        cancelFadeAndRewind(blended.cancelReason);
        return {};
    }
    return std::move(blended.picture);
}

std::optional<WindowOpening> VideoFilePlayer::Impl::windowOpeningAt(int64_t frame, const VideoFileInfo& clip) const {
    const int32_t type = transitions_.type();
    if (nextSlot_.hardCut() || !transitionsApply() || type < kTransitionCrossFade || type > kTransitionWipe ||
        transport_.rate() != 1)
        return std::nullopt;
    const bool loop = transport_.looping();
    if (loop && !nextSlot_.loopPrerollReady()) return std::nullopt;
    const double rate = clip.frameRate;
    if (!(rate > 0)) return std::nullopt;
    const int64_t trimOut = transport_.trimOut();
    const int64_t end = trimOut >= 1 ? trimOut : clip.totalFrames;
    if (end < 1) return std::nullopt;
    const int64_t inFrame = std::max<int64_t>(transport_.trimIn(), 0);

    const double seconds = transitions_.seconds();
    int64_t frames = std::llround(rate * seconds);
    // A loop window takes at most half the loop, so that the clip's own IN it blends
    // into is not itself inside the window.
    if (loop) frames = std::min(frames, (end - inFrame) / 2);
    const int64_t remaining = end - frame;
    if (frames < 1 || remaining < 1 || remaining > frames) return std::nullopt;

    const std::optional<WindowSource> source = nextSlot_.windowSource();
    if (!source || source->loopPreroll != loop || (loop && source->inFrame != inFrame)) return std::nullopt;
    // A next clip that arrives parked on black is joined through black.
    const bool intoBlack = !loop && nextSlot_.cueBlack();
    return WindowOpening{.type = type,
                         .requestedSeconds = seconds,
                         .direction = transitions_.direction(),
                         .colour = transitions_.colour(),
                         .frames = remaining,
                         .currentRate = rate,
                         .nextRate = loop ? rate : source->frameRate,
                         .nextFadeInSeconds = intoBlack ? 0 : source->fadeInSeconds,
                         .intoBlack = intoBlack,
                         .loopWindow = loop};
}

const char* VideoFilePlayer::Impl::reasonToEndWindow() const {
    if (transport_.rate() != 1) return "shuttle engaged";
    if (!window_.loopWindow()) return nullptr;
    if (!transport_.looping()) return "loop switched off";
    if (!nextSlot_.loopPrerollReady()) return "loop pre-roll gone";
    return nullptr;
}

void VideoFilePlayer::Impl::finishFadeWindow() {
    const int64_t consumed = window_.intoBlack() ? 0 : window_.nextFramesPulled();
    nextSlot_.noteWindowFramesConsumed(consumed);
    log::line("TRANSITION",
              log::format("window completed: %lld frames blended, next clip enters at +%lld (its own frames) \u2014 "
                          "avg pull %.2f ms, blend %.2f ms",
                          static_cast<long long>(window_.index()), static_cast<long long>(window_.nextFramesPulled()),
                          window_.averagePullMs(), window_.averageBlendMs()));
    window_.close();
}

void VideoFilePlayer::Impl::cancelFadeAndRewind(const char* reason) {
    log::line("TRANSITION",
              log::format("window cancelled after %lld/%lld frames (%s) \u2014 rewinding next-clip pre-roll",
                          static_cast<long long>(window_.index()), static_cast<long long>(window_.frames()), reason));
    window_.close();
    nextSlot_.noteWindowFramesConsumed(0);
    rebuildNextPreroll();
    // A loop pre-roll that could not start again is no use to a later window.
    if (!nextSlot_.windowSource()) nextSlot_.takeLoopPreroll();
}

void VideoFilePlayer::Impl::abandonWindowAtTeardown() {
    if (!window_.isOpen()) return;
    log::line("TRANSITION",
              log::format("window abandoned by teardown after %lld/%lld frames",
                          static_cast<long long>(window_.index()), static_cast<long long>(window_.frames())));
    window_.close();
    nextSlot_.noteWindowFramesConsumed(0);
    rebuildNextPreroll();
}

VideoFilePlayer::Impl::QueuedFrame VideoFilePlayer::Impl::queueDecodedFrame(const RetainedPixelBuffer& picture,
                                                                            int64_t frame, const VideoFileInfo& clip,
                                                                            DecodedFrame::Kind kind, bool mayBlend) {
    maintainLoopPreroll(frame, clip);
    const RetainedPixelBuffer blended =
        window_.isOpen() || mayBlend ? maybeBlendTransition(picture, frame, clip) : RetainedPixelBuffer();
    const RetainedPixelBuffer& shown = blended ? blended : picture;
    const RetainedPixelBuffer faded = maybeApplyFTB(shown, frame, clip);
    DecodedFrame& slot = slotInMaking_;
    slot.resetKeepingStorage();
    buildSlot(slot, faded ? faded : shown, frame, clip);
    slot.kind = kind;
    frameDump_.dump(slot, frame, windowPlace(static_cast<bool>(blended)));
    QueuedFrame queued{
        .pushed = false, .windowDone = window_.isOpen() && window_.finished(), .loopWindow = window_.loopWindow()};
    if (queued.windowDone) finishFadeWindow();
    for (;;) {
        const DecodedFrameQueue::Push result = frameQueue_.pushUnlessWoken(slot);
        queued.pushed = result == DecodedFrameQueue::Push::Pushed;
        if (result != DecodedFrameQueue::Push::Woken) break;
        // OUT moved before this frame while it waited for room: it is dropped unseen, as
        // the emit thread would drop it, so that the decoder ends or wraps the clip now
        // instead of a slot later, once the emit thread has made room.
        queued.pastTrimOut = kind != DecodedFrame::Kind::LoopRestart && transport_.pastTrimOut(frame);
        if (queued.pastTrimOut) break;
    }
    if (!queued.pushed) slot.picture.reset();
    return queued;
}

std::optional<int64_t> VideoFilePlayer::Impl::carryOnThroughLoopWindow() {
    if (!seeks_.pending() && !run_.decoderStopRequested() && transport_.looping()) {
        if (const std::optional<int64_t> carryOn = adoptLoopPreroll()) return carryOn;
    }
    abandonLoopWindow();
    return std::nullopt;
}

FrameDiagnosticDump::WindowPlace VideoFilePlayer::Impl::windowPlace(bool blended) const {
    if (!blended) return {};
    return {.inWindow = true, .index = window_.index(), .frames = window_.frames()};
}

}  // namespace orvelo::engine
