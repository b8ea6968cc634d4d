#pragma once

// The frames one call of the decoder completed, in order, held in place so that the
// audio thread hands them on without touching the heap.

#include "remote/ltc/LTCFrame.h"

#include <array>
#include <cstddef>

namespace orvelo {

class LTCFrameList {
public:
    // Enough for a 16384-sample block of 30 fps LTC at 8 kHz, the lowest rate that still
    // carries it; frames beyond are counted in dropped().
    static constexpr std::size_t kCapacity = 64;

    void push(const LTCFrame& frame) {
        if (count_ < kCapacity)
            frames_[count_++] = frame;
        else
            ++dropped_;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t dropped() const { return dropped_; }
    const LTCFrame& back() const { return frames_[count_ - 1]; }
    const LTCFrame* begin() const { return frames_.data(); }
    const LTCFrame* end() const { return frames_.data() + count_; }

private:
    std::array<LTCFrame, kCapacity> frames_{};
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace orvelo
