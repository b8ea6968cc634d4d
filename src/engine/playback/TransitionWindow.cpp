/*
 * Runs one transition window from open() through a blendNext() per output frame to close(). Each
 * blendNext() brings the next clip's picture up to date, or makes a black one, fades it in if
 * asked, and blends it with the current clip's picture into a buffer from the window's pool. The
 * pulled picture is held between calls, so a slower next clip can repeat it. A successful blend
 * also releases one audio step through takeAudioStep(). A failure comes back as a cancel reason
 * and does not advance the window.
 */
#include "engine/playback/TransitionWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FourCC.h"
#include "engine/base/SteadyClock.h"
#include "engine/picture/FadeToBlack.h"
#include "engine/picture/PictureBlack.h"
#include "engine/picture/TransitionBlend.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/NextClipSlot.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// More would queue up a much faster next clip instead of thinning it.
constexpr int64_t kMostPullsPerFrame = 12;

// An unlisted type falls back to a cross-fade.
uint32_t blendModeOf(int32_t type) {
    switch (type) {
    case kTransitionSlide: return kTransitionModeSlide;
    case kTransitionDip: return kTransitionModeDip;
    case kTransitionWipe: return kTransitionModeWipe;
    default: return kTransitionModeCrossFade;
    }
}

bool sameRaster(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width() == b.width() && a.height() == b.height();
}

}  // namespace

// Resets the counters and the held picture, so nothing of an earlier window carries over. The pool
// is not reset here: close() does that, and the next blend makes a new one at the then current
// format.
void TransitionWindow::open(const WindowOpening& opening, PreRolledAudio incoming, int32_t channels) {
    opening_ = opening;
    frames_ = opening.frames;
    index_ = 0;
    blendMode_ = blendModeOf(opening.type);
    colourWords_ = TransitionBlend::packColorWords(opening.colour);
    pullPhase_ = 0;
    nextFramesPulled_ = 0;
    crossFormat_ = false;
    nextPicture_.reset();
    pullNs_ = 0;
    blendNs_ = 0;
    blendedFrameMade_ = false;
    audioSamplesDone_ = 0;
    if (incoming.reader) incoming_.attach(incoming.reader->makeSlots(incoming.reader));
    // Sound is mixed only when the channel counts agree. Otherwise the reader is still attached
    // but marked as not to be mixed.
    const bool mix = incoming.reader && incoming.channels == channels && channels > 0;
    // The step points at members of this window, so progress noted through samplesDone stays here.
    // Its length is the window in 48 kHz sample frames: 50 frames at 25 fps last 2 seconds, which
    // is 96000. At least 1 is kept, so the length is never zero.
    audioStep_ = WindowAudioStep{
        .incoming = incoming.reader ? &incoming_ : nullptr,
        .intoBlack = opening.intoBlack,
        .mix = mix,
        .windowSamples = std::max<int64_t>(1, std::llround(double(frames_) * 48000.0 / opening.currentRate)),
        .samplesDone = &audioSamplesDone_};
    // Set after the rest of the window's state is in place.
    open_ = true;
    log::line("TRANSITION",
              log::format("window begins: type=%d frames=%lld (%.2fs requested), dir=%d, B audio=%s%s", opening.type,
                          static_cast<long long>(frames_), opening.requestedSeconds, opening.direction,
                          !incoming.reader ? "none"
                          : mix            ? "mix"
                                           : "drain-only",
                          opening.loopWindow ? ", LOOP into the clip's own IN" : ""));
}

TransitionWindow::Blended TransitionWindow::blendNext(const PixelBuffer& a, NextClipSlot& slot) {
    const int64_t pullStart = steadyNowNs();
    if (opening_.intoBlack) {
        // The black picture is made on the first frame and reused for the rest of the window.
        // Failing to get a buffer ends this window without asking for a hard cut.
        if (!nextPicture_ && !holdBlackPicture(a)) return cancel("no pool for black frame", false);
    } else {
        bool hardCut = false;
        if (const char* reason = pullNextPictures(a, slot, hardCut)) return cancel(reason, hardCut);
    }
    // Empty when no fade applies, in which case the held picture is blended as it is.
    const RetainedPixelBuffer next = nextPictureFadedIn();
    const int64_t blendStart = steadyNowNs();
    pullNs_ += blendStart - pullStart;

    RetainedPixelBuffer output = acquireFadeBuffer(a);
    const PixelBuffer& b = next ? *next : *nextPicture_;
    // The progress never reaches 0 or 1: the window's first frame already shows some of
    // the next clip, its last still some of the current one.
    const float progress = float(index_ + 1) / float(frames_ + 1);
    const TransitionParams params{blendMode_, progress, opening_.direction, colourWords_};
    if (!output || !TransitionBlend::apply(a, b, *output, params)) return cancel("compositor unavailable", true);
    // The blended frame stands in for the current clip's, so it carries that frame's attachments.
    output->setAttachments(a.attachments());
    blendNs_ += steadyNowNs() - blendStart;
    // Advanced only after a successful blend, so finished() and the averages count frames really
    // made.
    ++index_;
    blendedFrameMade_ = true;
    return Blended{.picture = std::move(output)};
}

// Clears the flag as it hands the step out, so a second call before another blend gets null and
// the same sound is not taken twice.
WindowAudioStep* TransitionWindow::takeAudioStep() {
    if (!blendedFrameMade_) return nullptr;
    blendedFrameMade_ = false;
    return &audioStep_;
}

// The counters and timings stay as they are, so the averages can still be read after closing.
void TransitionWindow::close() {
    open_ = false;
    blendedFrameMade_ = false;
    incoming_.release();
    nextPicture_.reset();
    pool_.reset();
}

// The divisor is at least 1, so a window that made no frame does not divide by zero.
double TransitionWindow::averagePullMs() const { return double(pullNs_) / 1e6 / double(std::max<int64_t>(index_, 1)); }

double TransitionWindow::averageBlendMs() const {
    return double(blendNs_) / 1e6 / double(std::max<int64_t>(index_, 1));
}

TransitionWindow::Blended TransitionWindow::cancel(const char* reason, bool hardCut) {
    return Blended{.picture = {}, .cancelReason = reason, .hardCut = hardCut};
}

RetainedPixelBuffer TransitionWindow::acquireFadeBuffer(const PixelBuffer& like) {
    // Made once per window, at the format of the clip on air.
    if (!pool_) pool_ = std::make_unique<PixelBufferPool>(like.pixelFormat(), like.width(), like.height());
    return pool_->acquire();
}

bool TransitionWindow::holdBlackPicture(const PixelBuffer& a) {
    RetainedPixelBuffer black = acquireFadeBuffer(a);
    if (!black) return false;
    fillPixelBufferWithBlack(*black);
    black->setAttachments(a.attachments());
    nextPicture_ = std::move(black);
    return true;
}

// Returns null when the window can go on, else the reason it must end, with hardCut set.
const char* TransitionWindow::pullNextPictures(const PixelBuffer& a, NextClipSlot& slot, bool& hardCut) {
    // Next-clip pictures due per output frame: 50 fps into 25 gives 2, and 25 into 50 gives 0.5. A
    // next rate of 0.5 or less is treated as unusable and pulls one for one.
    const double step = opening_.nextRate > 0.5 ? opening_.nextRate / std::max(opening_.currentRate, 1.0) : 1.0;
    const double owed = pullPhase_ + step;
    const auto whole = int64_t(owed);
    // Only the fraction is carried over. When the cap below cuts the count, the surplus is
    // dropped: with a step of 20, 12 pictures are pulled and the other 8 are not owed later.
    pullPhase_ = owed - double(whole);
    int64_t count = std::min(whole, kMostPullsPerFrame);
    // The first frame needs a picture even when less than one is due. At a step of 0.5 the calls
    // pull 1, 1, 0, 1: the first is forced, and its half still counts toward the second.
    if (whole == 0) count = nextPicture_ ? 0 : 1;

    RetainedPixelBuffer pulled;
    // Only the last picture pulled is kept; the earlier ones are the thinned-out frames. When the
    // slot runs dry the loop stops, and the picture already held stays in use.
    for (int64_t n = 0; n < count; ++n) {
        RetainedPixelBuffer picture = slot.pullWindowPicture();
        if (!picture) break;
        ++nextFramesPulled_;
        pulled = std::move(picture);
    }
    if (pulled) {
        // Pixel format and raster are judged on the window's first picture, and crossFormat_ then
        // holds until the next open().
        if (!nextPicture_) {
            if (a.pixelFormat() != kPixelFormatV210 || pulled->pixelFormat() != kPixelFormatV210) {
                log::line("TRANSITION", "non-v210 pairing \u2014 hard cut instead");
                hardCut = true;
                return "decode-format mismatch";
            }
            if (!sameRaster(a, *pulled)) {
                crossFormat_ = true;
                log::line("TRANSITION", log::format("cross-format: %dx%d \u2192 %dx%d (B @ %.2f fps into A @ %.2f fps)",
                                                    pulled->width(), pulled->height(), a.width(), a.height(),
                                                    opening_.nextRate, opening_.currentRate));
            }
        }
        // The pool's buffers have the current clip's size, so scaling into one makes the pulled
        // picture match the picture it is blended with.
        if (crossFormat_) {
            RetainedPixelBuffer scaled = acquireFadeBuffer(a);
            if (!scaled || !scaler_.scaleInto(*pulled, *scaled)) {
                hardCut = true;
                return "scaler unavailable";
            }
            pulled = std::move(scaled);
        }
        nextPicture_ = std::move(pulled);
    }
    // Reached without a picture only if the slot has not delivered one since the window opened.
    if (!nextPicture_) {
        hardCut = true;
        return "next clip has no frames";
    }
    return nullptr;
}

RetainedPixelBuffer TransitionWindow::nextPictureFadedIn() {
    const double fadeIn = opening_.nextFadeInSeconds;
    if (opening_.intoBlack || !(fadeIn > 0) || !(opening_.nextRate > 0.5)) return {};
    // Pictures thinned out count as well, so the fade follows the next clip's own time. A 1 second
    // fade at 25 fps with 5 pictures pulled gives 5 / 25 = 0.2. The divisor is at least 1, so a
    // very short fade is complete at the first picture.
    const double level = std::min(double(nextFramesPulled_) / std::max(fadeIn * opening_.nextRate, 1.0), 1.0);
    if (level >= kUnfadedLevel) return {};
    // The result goes back separately and nextPicture_ stays unfaded, so a repeated picture is not
    // darkened twice.
    return fades_.fadeV210TowardBlack(*nextPicture_, float(level));
}

}  // namespace orvelo::engine
