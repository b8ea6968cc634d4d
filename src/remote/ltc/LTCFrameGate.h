#pragma once

// Decides which frames the decoder passes on. A frame passes once an earlier reading confirms
// it: it is exactly the frame that the last frame read, or the last frame passed, leads to
// over the samples read since (its neighbour one frame on; across a break in the signal or a
// misread, as many frames as the time between them holds, up to two seconds). A window read
// across a fault fails that test, one that overlaps the frame before is never passed, and one
// after bits were lost unseen is checked against the last frame passed only, so no misread
// ever reaches a trigger; the
// clean frames between faults pass as soon as they are read, even when no two of them are
// neighbours. The first frame after the decoder starts or after a jump in the timecode passes
// with the next one read clean, so noise that happens to form one frame is never passed.
// Plain value, no allocation.

#include "remote/ltc/LTCFrame.h"

#include <cstdint>
#include <optional>

namespace orvelo {

class LTCFrameGate {
public:
    explicit LTCFrameGate(double sampleRate) : sampleRate_(sampleRate) {}

    // Where a frame's sync word came against the one before it.
    enum class Step {
        inStep,         // a whole number of frames on, or the first since a break
        overlapping,    // fewer bits on than a frame: its window holds a lost or made-up bit
        shiftedBefore,  // bits were lost or made up unseen somewhere since the one before
    };

    // A frame read from 80 bits received without a break; `endSample`: the samples read when
    // its sync word ended. Returns whether it is passed on.
    bool admit(const LTCFrame& frame, Step step, std::uint64_t endSample);

private:
    struct Reading {
        LTCFrame frame;
        std::uint64_t endSample = 0;
    };

    bool leadsTo(const std::optional<Reading>& earlier, const Reading& reading) const;

    const double sampleRate_;
    std::optional<Reading> lastRead_;
    std::optional<Reading> lastPassed_;
};

}  // namespace orvelo
