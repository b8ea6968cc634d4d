// The display lag: the frames written but still queued in the output, oldest first.
// The oldest is the frame actually on the output, and it is what the engine publishes
// as the current frame and hands to the preview.

#include <cstdlib>

#include "engine/EmitLoop.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

namespace {

constexpr int kUpsampleLagDepth = 4;
// Unpreviewed frames among the dropped ones up to which the preview still gets them.
constexpr int kCatchUpLimit = 3;
constexpr int kMaxCatchUpPictures = 2;
// Pictures farther than this from the frame on the output are not previewed, and a
// seek hold ignores frames this far from its target.
constexpr int64_t kNearbyFrames = 90;

}  // namespace

int EmitLoop::measureLagDepth() const {
    if (upsample_) return kUpsampleLagDepth;
    if (device_ != nullptr) return std::max(int(device_->deviceBufferLevel()), 1);
    return 1;
}

void EmitLoop::appendToDisplayLag(int64_t frame, const RetainedPixelBuffer& picture) {
    p_.displayLag.pushBack(DisplayLagEntry{frame, picture, ++p_.displayLagSequence});
}

void EmitLoop::publish(bool newFrame) {
    auto& lag = p_.displayLag;
    const size_t depth = size_t(lagDepth_);
    bool catchUpAllowed = false;
    if (p_.lagPrimed) {
        int unpreviewed = 0;
        if (lag.size() > depth)
            for (size_t i = 0; i < lag.size() - depth; ++i)
                if (lag[i].sequence > p_.lastPreviewedSequence) ++unpreviewed;
        catchUpAllowed = unpreviewed < kCatchUpLimit;
    }

    RetainedPixelBuffer keptPictures[kMaxCatchUpPictures];
    int64_t keptFrames[kMaxCatchUpPictures] = {};
    int kept = 0;
    while (lag.size() > depth) {
        DisplayLagEntry dropped = lag.popFront();
        if (catchUpAllowed && dropped.sequence > p_.lastPreviewedSequence && kept < kMaxCatchUpPictures) {
            p_.lastPreviewedSequence = dropped.sequence;
            keptFrames[kept] = dropped.frame;
            keptPictures[kept++] = std::move(dropped.picture);
        }
    }
    if (lag.empty()) return;

    const DisplayLagEntry& onOutput = lag.front();
    const int64_t frame = std::max<int64_t>(onOutput.frame, 0);
    bool publishable = true;
    if (holdCounter_ != 0) {
        // After a frame seek, frames still queued from before it must not make the
        // published frame jump back.
        publishable = holdFrame_ < 0 || std::llabs(frame - holdFrame_) <= kNearbyFrames;
        if (newFrame) {
            if (--holdCounter_ == 0)
                holdFrame_ = -1;
            else if (publishable)
                holdFrame_ = frame;
        }
    }
    if (!publishable) return;

    p_.currentFrame = frame;
    std::lock_guard lock(p_.previewMutex);
    for (int i = 0; i < kept; ++i)
        if (std::llabs(keptFrames[i] - frame) <= kNearbyFrames) p_.pushPreviewFifoLocked(keptPictures[i]);
    p_.currentFramePicture = onOutput.picture;
    if (onOutput.sequence > p_.lastPreviewedSequence) {
        p_.lastPreviewedSequence = onOutput.sequence;
        p_.pushPreviewFifoLocked(onOutput.picture);
    }
    p_.lagPrimed = true;
}

void EmitLoop::publishOldestAfterEnd() {
    p_.displayLag.popFront();
    const DisplayLagEntry& onOutput = p_.displayLag.front();
    p_.currentFrame = std::max<int64_t>(onOutput.frame, 0);
    std::lock_guard lock(p_.previewMutex);
    p_.currentFramePicture = onOutput.picture;
    if (onOutput.sequence > p_.lastPreviewedSequence) {
        p_.lastPreviewedSequence = onOutput.sequence;
        p_.pushPreviewFifoLocked(onOutput.picture);
    }
}

}  // namespace orvelo::engine
