#pragma once

// The display lag: the frames written but still queued in the output, oldest first.
// The oldest is the frame actually on the output; it is what the engine publishes as
// the current frame and hands to the preview, each written frame at most once.
//
// No lock: owned by the emit thread, and by whoever runs while it is stopped (a run's
// start, cleanup).

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/base/PixelBuffer.h"
#include "engine/base/RingBuffer.h"

namespace orvelo::engine {

// One written frame on its way to the output.
struct DisplayLagEntry {
    int64_t frame = 0;
    RetainedPixelBuffer picture;
    uint64_t sequence = 0;
};

class DisplayLag {
public:
    static constexpr int kMaxCaughtUp = 2;

    // Frames the preview has not had yet, taken from those dropped off the lag.
    struct CaughtUp {
        RetainedPixelBuffer pictures[kMaxCaughtUp];
        int64_t frames[kMaxCaughtUp] = {};
        int count = 0;
    };

    void append(int64_t frame, const RetainedPixelBuffer& picture);
    // Drops the oldest entries until `depth` are left. Once the lag is primed, and when
    // fewer than three of the dropped ones never reached the preview, up to two of
    // those are kept in `caughtUp` (and count as previewed).
    void trimTo(size_t depth, CaughtUp& caughtUp);
    void dropOldest() { entries_.popFront(); }
    // Drops the newest entry: a frame that was not written after all.
    void dropNewest() { entries_.popBack(); }
    // Drops the entries from `index` on (0 = the oldest) whose frame `withdrawn` names; the
    // others keep their order.
    template <typename Withdrawn>
    void withdrawFrom(size_t index, Withdrawn withdrawn);
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // The frame on the output; the lag must not be empty.
    const DisplayLagEntry& oldest() const { return entries_[0]; }
    // 0 = the oldest; `index` below size().
    const DisplayLagEntry& at(size_t index) const { return entries_[index]; }
    // The latest written frame; the lag must not be empty.
    const DisplayLagEntry& newest() const { return entries_[entries_.size() - 1]; }
    // True the first time an entry is offered: the preview gets it then.
    bool claimForPreview(const DisplayLagEntry& entry);
    void clear() { entries_.clear(); }

    // Primed once a publication went out; a pause, a seek or a new run unprimes it.
    bool primed() const { return primed_; }
    void prime() { primed_ = true; }
    void unprime() { primed_ = false; }

private:
    RingBuffer<DisplayLagEntry> entries_{64};
    uint64_t sequence_ = 0;
    uint64_t lastPreviewedSequence_ = 0;
    bool primed_ = false;
};

template <typename Withdrawn>
void DisplayLag::withdrawFrom(size_t index, Withdrawn withdrawn) {
    size_t kept = index;
    for (size_t i = index; i < entries_.size(); ++i) {
        if (withdrawn(entries_[i].frame)) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    while (entries_.size() > kept) entries_.popBack();
}

}  // namespace orvelo::engine
