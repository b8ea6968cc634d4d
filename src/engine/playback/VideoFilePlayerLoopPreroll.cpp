// The loop pre-roll: a looping clip with an outgoing transition blends its last frames
// into its own beginning instead of cutting back to IN. Shortly before the window the
// clip's IN is pre-rolled in the next-clip slot (never played as a next clip); the window
// pulls from it, and at the wrap its reader simply carries on, after the frames the window
// already showed, without a reader restart.

#include <algorithm>
#include <cmath>

#include "engine/base/FourCC.h"
#include "engine/base/SteadyClock.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Arming begins about a second before the window, and never later than this.
constexpr int64_t kLeastArmLeadFrames = 12;
// Counted from the start of the failed attempt. Without it, maintainLoopPreroll would try to arm
// again on every call made inside the lead time.
constexpr int64_t kRetryAfterFailureNs = 2'000'000'000;

}  // namespace

// Synthetic clips qualify unless their source is live. A movie qualifies only while it decodes to
// v210 with no key and fill output. The range check on the type relies on the enum order from
// kTransitionCrossFade to kTransitionWipe.
bool VideoFilePlayer::Impl::loopTransitionWanted() const {
    const int32_t type = transitions_.type();
    if (!transport_.looping() || type < kTransitionCrossFade || type > kTransitionWipe || !transitionsApply())
        return false;
    if (synth_.isCurrent()) return !currentClipIsLiveSource();
    return media_.decodeFormat() == kPixelFormatV210 && !media_.keyFillActive();
}

// Meant to be called repeatedly as the clip plays: each call either returns early or arms once. It
// does nothing while the window is open, so a pre-roll in use is neither dropped nor replaced
// here.
void VideoFilePlayer::Impl::maintainLoopPreroll(int64_t frame, const VideoFileInfo& clip) {
    if (window_.isOpen()) return;
    if (!loopTransitionWanted()) {
        if (nextSlot_.loopPrerollReady()) dropLoopPreroll("loop or transition switched off");
        return;
    }
    const double rate = clip.frameRate;
    if (transport_.paused() || transport_.rate() != 1 || !(rate > 0)) return;
    const int64_t inFrame = std::max<int64_t>(transport_.trimIn(), 0);
    const int64_t trimOut = transport_.trimOut();
    const int64_t end = trimOut > 0 ? trimOut : clip.totalFrames;
    // Capped at half the loop, so the blended tail cannot overlap the frames it blends into. With
    // IN 0, end 40, 25 fps and a one second transition, the window is min(20, 25) = 20 frames.
    const int64_t windowFrames = std::min((end - inFrame) / 2, int64_t(std::llround(rate * transitions_.seconds())));
    if (windowFrames < 1 || end - frame < 1) return;
    const int64_t lead = std::max(int64_t(std::llround(rate)), kLeastArmLeadFrames);
    // With end 250, 25 fps and a 25 frame window, the lead is 25 and arming starts at frame 200.
    // Below 12 fps the lead stays at 12 frames.
    if (end - frame > windowFrames + lead) return;
    // A pre-roll made for another IN does not count, so moving the IN point during the lead time
    // arms again.
    if (nextSlot_.loopPrerollReady() && nextSlot_.loopPrerollInFrame() == inFrame) return;
    const int64_t start = steadyNowNs();
    if (start < loopPrerollRetryAtNs_) return;

    const int queued = frameQueue_.size();
    if (!armLoopPreroll(inFrame, clip)) {
        loopPrerollRetryAtNs_ = start + kRetryAfterFailureNs;
        return;
    }
    log::line("LOOP-TRANSITION",
              log::format("pre-rolled the clip's own IN (frame %lld) in %.1f ms, %lld frames before the window, %d "
                          "frames in the RAM buffer",
                          static_cast<long long>(inFrame), double(steadyNowNs() - start) / 1e6,
                          static_cast<long long>(end - frame - windowFrames), queued));
}

// Claims the slot first, builds the clip, then installs it under the claimed generation. False
// means a plain loop for now, and the caller then holds off further attempts.
bool VideoFilePlayer::Impl::armLoopPreroll(int64_t inFrame, const VideoFileInfo& clip) {
    NextClip previous;
    const std::optional<uint64_t> generation = nextSlot_.beginLoopPreroll(previous);
    // A real next clip keeps the slot: the clip then loops plainly.
    if (!generation) return false;
    // Let go before the new reader is opened, not at the end of the function.
    previous = NextClip{};

    NextClip own;
    own.path = clipInfo_.path();
    if (own.path.empty()) own.path = "<loop>";
    own.info = clip;
    own.loop = true;
    own.inFrame = inFrame;
    own.outFrame = transport_.trimOut();
    own.fadeInSeconds = transitions_.fadeInSeconds();
    own.fadeOutSeconds = transitions_.fadeOutSeconds();
    own.linkedAudioPath = media_.linkedAudioPath();
    bool ready = false;
    if (synth_.isCurrent()) {
        int64_t synthGeneration = 0;
        SynthPictures pictures = synth_.pictures(synthGeneration);
        if (pictures.v210) {
            own.synth = NextSynth{.pictures = std::move(pictures), .rate = clip.frameRate, .live = false};
            // The audio starts at IN in seconds: frame 50 at 25 fps gives 2.0. The division relies
            // on the caller having checked that the rate is above zero. The result of the opening
            // does not affect readiness.
            if (!own.linkedAudioPath.empty())
                own.preroll.audio =
                    openLinkedAudio(own.linkedAudioPath, double(inFrame) / clip.frameRate, media_.readsGiveUpFlag());
            ready = true;
        }
    } else if (media_.hasVideo()) {
        // Replaces the path set above, because adoptLoopPreroll compares it with the current
        // movie's path before taking the reader.
        own.path = media_.videoPath();
        own.videoTrackIndex = media_.videoTrackIndex();
        int32_t audioChannels = 0;
        if (media_.audioReaderConfig() >= 0)
            own.audioPlans = planAudioTracks(media_.audioTracks(), media_.audioReaderConfig(), audioChannels);
        // The pool of the reader the last wrap retired serves this one: a long loop
        // reuses two pools instead of making one per wrap.
        own.preroll =
            preRollReader(prerollTargetOf(own, *generation), media_.readsGiveUpFlag(), media_.takeSpareConverter());
        ready = own.preroll.reader != nullptr;
    }
    if (ready && nextSlot_.installLoopPreroll(*generation, own, inFrame)) return true;
    if (!ready) {
        log::warning("LOOP-TRANSITION",
                     log::format("could not pre-roll the clip at its IN (frame %lld): plain loop for now",
                                 static_cast<long long>(inFrame)));
        // Clears the loop entry that was begun but never filled. When the clip was ready and only
        // the install was refused, the slot is left alone.
        nextSlot_.takeLoopPreroll();
    }
    return false;
}

// Returns the frame playback goes on from, or nothing when the caller has to loop plainly. With IN
// 100 and 25 frames shown by the window, that is frame 125.
std::optional<int64_t> VideoFilePlayer::Impl::adoptLoopPreroll() {
    const int64_t consumed = nextSlot_.takeWindowFramesConsumed();
    std::optional<NextClip> own = nextSlot_.takeLoopPreroll();
    if (!own) return std::nullopt;
    const int64_t inFrame = std::max<int64_t>(own->inFrame, 0);
    const int64_t carryOn = inFrame + consumed;
    bool usable = false;
    if (synth_.isCurrent()) {
        usable = own->synth.has_value();
    } else if (own->preroll.reader && own->path == media_.videoPath() && own->preroll.firstFrame == carryOn) {
        const ClipReader::Status status = own->preroll.reader->status();
        usable = status == ClipReader::Status::Reading || status == ClipReader::Status::Completed;
        if (usable) media_.adoptPreRolledReader(std::move(own->preroll));
    }
    if (!usable) {
        log::line("LOOP-TRANSITION", "pre-roll not usable at the wrap: plain loop");
        return std::nullopt;
    }
    log::line("LOOP-TRANSITION", log::format("wrapped through the window: carrying on at frame %lld (IN %lld + %lld)",
                                             static_cast<long long>(carryOn), static_cast<long long>(inFrame),
                                             static_cast<long long>(consumed)));
    return carryOn;
}

// The count is zeroed so that a later wrap does not add this window's frames to its IN. If the
// slot held no loop pre-roll, the next clip's pre-roll is rebuilt instead.
void VideoFilePlayer::Impl::abandonLoopWindow() {
    nextSlot_.noteWindowFramesConsumed(0);
    if (nextSlot_.takeLoopPreroll()) {
        log::line("LOOP-TRANSITION", "completed window was not taken over: pre-roll dropped");
        return;
    }
    rebuildNextPreroll();
}

// Harmless when there is no pre-roll: nothing is taken and nothing is logged.
void VideoFilePlayer::Impl::dropLoopPreroll(const char* reason) {
    if (nextSlot_.takeLoopPreroll()) log::line("LOOP-TRANSITION", log::format("pre-roll dropped (%s)", reason));
}

}  // namespace orvelo::engine
