#pragma once

// The transition window: the last frames of the clip on air, each blended with the first
// frames of the clip that follows (or with the clip's own IN when it loops, or with black
// when the next clip arrives on black). The window pulls the next clip's pictures from
// the next-clip slot at the next clip's own rate against the current one (a faster clip
// is thinned, a slower one repeats its picture), scales them when the rasters differ,
// fades the next clip in when it has a fade-in, and hands the blended picture on in place
// of the current clip's.
//
// Owned by the decoder thread; only whether a window is open is read elsewhere.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/ProgrammeAudio.h"
#include "engine/base/PixelBuffer.h"
#include "engine/base/PixelBufferPool.h"
#include "engine/media/ClipAudioReader.h"
#include "engine/picture/V210Scaler.h"

namespace orvelo::engine {

class FadeToBlack;
class NextClipSlot;

// How a window runs, fixed when it opens.
struct WindowOpening {
    // The transition type as set (cross-fade, slide, dip or wipe).
    int32_t type = 0;
    double requestedSeconds = 0;
    int32_t direction = 0;
    uint32_t colour = 0;
    int64_t frames = 0;
    double currentRate = 0;
    // The rate the next clip's pictures are pulled at.
    double nextRate = 0;
    double nextFadeInSeconds = 0;
    bool intoBlack = false;
    bool loopWindow = false;
};

class TransitionWindow {
public:
    // One blended frame, or why the window must end early.
    struct Blended {
        RetainedPixelBuffer picture;
        // Set when the window cannot go on; the clip then shows its own frames.
        const char* cancelReason = nullptr;
        // The next clip would fail the same way again: no window for it.
        bool hardCut = false;
    };

    explicit TransitionWindow(FadeToBlack& fades) : fades_(fades) {}

    // Opens a window of `opening.frames` frames and says so in the log. The next clip's
    // sound (none into black) is mixed in when it has the current clip's `channels`, else
    // read and dropped in step.
    void open(const WindowOpening& opening, PreRolledAudio incoming, int32_t channels);
    // Blends the current clip's picture `a` with the next picture of the window.
    Blended blendNext(const PixelBuffer& a, NextClipSlot& slot);
    // Closes the window, letting go of its pool and next-clip picture.
    void close();

    bool isOpen() const { return open_.load(std::memory_order_relaxed); }
    bool finished() const { return index_ >= frames_; }
    bool intoBlack() const { return opening_.intoBlack; }
    bool loopWindow() const { return opening_.loopWindow; }
    int64_t index() const { return index_; }
    int64_t frames() const { return frames_; }
    int64_t nextFramesPulled() const { return nextFramesPulled_; }
    // The sound of the frame just blended: the window's length and progress in 48 kHz
    // sample frames, taken once per blended frame; null when no frame was blended since.
    WindowAudioStep* takeAudioStep();
    // Average pull and blend times per blended frame, in milliseconds.
    double averagePullMs() const;
    double averageBlendMs() const;

private:
    Blended cancel(const char* reason, bool hardCut);
    RetainedPixelBuffer acquireFadeBuffer(const PixelBuffer& like);
    // Makes the black picture a window into black blends toward.
    bool holdBlackPicture(const PixelBuffer& a);
    // Pulls the next clip's pictures owed for this frame; false when the window must end.
    const char* pullNextPictures(const PixelBuffer& a, NextClipSlot& slot, bool& hardCut);
    // The next clip's picture for this frame, faded in when it has a fade-in.
    RetainedPixelBuffer nextPictureFadedIn();

    FadeToBlack& fades_;
    std::atomic<bool> open_{false};
    WindowOpening opening_;
    int64_t frames_ = 0;
    int64_t index_ = 0;
    std::array<uint32_t, 4> colourWords_{};
    uint32_t blendMode_ = 0;
    double pullPhase_ = 0;
    int64_t nextFramesPulled_ = 0;
    bool crossFormat_ = false;
    RetainedPixelBuffer nextPicture_;
    std::unique_ptr<PixelBufferPool> pool_;
    V210Scaler scaler_;
    int64_t pullNs_ = 0;
    int64_t blendNs_ = 0;
    bool blendedFrameMade_ = false;
    int64_t audioSamplesDone_ = 0;
    WindowAudioStep audioStep_;
    MergedAudio incoming_;
};

}  // namespace orvelo::engine
