#pragma once

// Decides which frames the decoder passes on: a frame passes when it follows the frame read
// before it, its sync word 80 bits after that one's and its timecode one frame on. A window
// read across a fault (a lost or flipped bit) fails that test, and so does the frame after
// it, so no misread ever reaches a trigger; a clean signal loses nothing, and a jump in the
// timecode costs one frame. Only the first frame after the decoder starts passes on its own.
// Plain value, no allocation.

#include "remote/ltc/LTCFrame.h"

namespace orvelo {

class LTCFrameGate {
public:
    // The signal broke after bits had been read (silence, a sample that is not a number,
    // a cell that fits no bit): the frame read before is no longer a reference.
    void interrupt();

    // A frame read from 80 bits received without a break; `followsPrevious` when its sync
    // word came exactly 80 bits after the previous one. Returns whether it is passed on.
    bool admit(const LTCFrame& frame, bool followsPrevious);

private:
    // Nothing has broken and nothing has been read since the decoder started.
    bool starting_ = true;
    bool hasPrevious_ = false;
    LTCFrame previous_;
};

}  // namespace orvelo
