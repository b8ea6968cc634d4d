#pragma once

// The frames written to the output device most recently, oldest first, with the programme
// audio each write carried: what the device still holds when its queue must be dropped and
// some of it written again, each frame with its own sound. A seamless switch keeps them:
// the clip before's last frames are still in the device's queue ahead of the new clip's.
// Each slot keeps its audio storage, so that steady play copies into it without
// allocating.
//
// No lock: the emit thread's, passed from run to run once the one before has ended.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class WrittenFrames {
public:
    struct Write {
        int64_t frame = 0;
        RetainedPixelBuffer picture;
        std::vector<uint8_t> audio;
        // Written for the clip before a seamless switch: `frame` counts in that clip, and
        // the trims of the clip playing now are none of its business.
        bool clipBefore = false;
    };

    // More writes than any device holds: its queue and the frame on its output.
    static constexpr size_t kKept = 16;

    void keep(int64_t frame, const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes);
    // Forgets every write: the device holds none of them any more.
    void clear();
    // Every write so far was for the clip before the one that plays from now on.
    void markClipBefore();
    size_t size() const { return count_; }
    // 0 = the oldest kept; `index` below size().
    const Write& at(size_t index) const { return slots_[slotOf(index)]; }
    // Forgets those of the newest `count` writes that `withdrawn` names; the others keep
    // their order.
    template <typename Withdrawn>
    void forgetNewestWhere(size_t count, Withdrawn withdrawn);

private:
    size_t slotOf(size_t index) const { return (next_ + kKept - count_ + index) % kKept; }

    std::array<Write, kKept> slots_;
    size_t next_ = 0;
    size_t count_ = 0;
};

template <typename Withdrawn>
void WrittenFrames::forgetNewestWhere(size_t count, Withdrawn withdrawn) {
    const size_t first = count_ - std::min(count, count_);
    size_t kept = first;
    for (size_t i = first; i < count_; ++i) {
        if (withdrawn(at(i))) continue;
        // Swapped, so that every slot keeps audio storage of its own.
        if (kept != i) std::swap(slots_[slotOf(kept)], slots_[slotOf(i)]);
        ++kept;
    }
    const size_t forgotten = count_ - kept;
    for (size_t i = kept; i < count_; ++i) slots_[slotOf(i)].picture.reset();
    next_ = (next_ + kKept - forgotten) % kKept;
    count_ = kept;
}

}  // namespace orvelo::engine
