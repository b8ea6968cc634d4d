#pragma once

// The operator's black on a loaded clip: a one-shot request that the next first-frame
// show paints black, a request that the next paused run cues black (a start-in-black
// clip arriving parked), and the hold that keeps a cued frame black. While the hold's
// frame is the frame a stopped seek or a paused landing shows, that show paints black
// instead of the picture, until the hold is cleared.
//
// No lock: every field is an atomic, set from the caller's thread and read by the emit
// and decoder threads.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class BlackCue {
public:
    static constexpr int64_t kNoFrame = -1;

    // Black was cued with `frame` on the output.
    void holdAt(int64_t frame) { frame_ = frame; }
    int64_t heldFrame() const { return frame_; }
    // A new clip is on air: a frame number of the clip before means nothing to it.
    void forgetHeldFrame() { frame_ = kNoFrame; }

    void setOnNextExtract(bool wanted) { onNextExtract_ = wanted; }
    bool takeOnNextExtract() { return onNextExtract_.exchange(false); }

    // The next paused run cues black on its first paused step.
    void requestOnPause() { pending_ = true; }
    bool takeRequestOnPause() { return pending_.exchange(false); }

    // Whether a show landing on `frame` paints black; takes the one-shot request either way.
    bool takeBlackFor(int64_t frame) {
        const bool requested = takeOnNextExtract();
        return requested || (frame >= 0 && frame == frame_);
    }

    // Whether black is cued or about to be at `currentFrame`, so that no other picture
    // (a live page's newest) may take the output's place.
    bool keepsOutputBlack(int64_t currentFrame) const {
        return onNextExtract_ || pending_ || (currentFrame >= 0 && currentFrame == frame_);
    }

    // The next shown frame shows its picture.
    void clearHold() {
        frame_ = kNoFrame;
        onNextExtract_ = false;
        pending_ = false;
    }

private:
    std::atomic<int64_t> frame_{kNoFrame};
    std::atomic<bool> onNextExtract_{false};
    std::atomic<bool> pending_{false};
};

}  // namespace orvelo::engine
