/*
 * Numbers each queued frame in rising order and remembers the last number previewed, which trimTo
 * and claimForPreview share so that neither hands out a frame twice.
 */
#include "engine/output/DisplayLag.h"

#include <utility>

namespace orvelo::engine {

namespace {

// Unpreviewed frames among the dropped ones up to which the preview still gets them.
constexpr int kCatchUpLimit = 3;

}  // namespace

void DisplayLag::append(int64_t frame, const RetainedPixelBuffer& picture) {
    // Incremented before use: the first entry gets 1, above the initial lastPreviewedSequence_ of
    // 0.
    entries_.pushBack(DisplayLagEntry{frame, picture, ++sequence_});
}

void DisplayLag::trimTo(size_t depth, CaughtUp& caughtUp) {
    bool catchUpAllowed = false;
    if (primed_) {
        int unpreviewed = 0;
        // The sizes are unsigned, so the subtraction below would wrap if fewer than `depth`
        // entries were queued.
        if (entries_.size() > depth)
            for (size_t i = 0; i < entries_.size() - depth; ++i)
                if (entries_[i].sequence > lastPreviewedSequence_) ++unpreviewed;
        // With depth 4 and nothing previewed, 6 entries hand over 2 pictures, while 7 make 3
        // unpreviewed and hand over none.
        catchUpAllowed = unpreviewed < kCatchUpLimit;
    }
    while (entries_.size() > depth) {
        DisplayLagEntry dropped = entries_.popFront();
        if (catchUpAllowed && dropped.sequence > lastPreviewedSequence_ && caughtUp.count < kMaxCaughtUp) {
            lastPreviewedSequence_ = dropped.sequence;
            caughtUp.frames[caughtUp.count] = dropped.frame;
            caughtUp.pictures[caughtUp.count++] = std::move(dropped.picture);
        }
    }
}

bool DisplayLag::claimForPreview(const DisplayLagEntry& entry) {
    if (entry.sequence <= lastPreviewedSequence_) return false;
    lastPreviewedSequence_ = entry.sequence;
    return true;
}

}  // namespace orvelo::engine
