#include "remote/ltc/LTCFrameGate.h"

namespace orvelo {

void LTCFrameGate::interrupt() {
    starting_ = false;
    hasPrevious_ = false;
}

bool LTCFrameGate::admit(const LTCFrame& frame, bool followsPrevious) {
    const bool passes = starting_ || (hasPrevious_ && followsPrevious && frame == previous_.advancedByOneFrame());
    starting_ = false;
    hasPrevious_ = true;
    previous_ = frame;
    return passes;
}

}  // namespace orvelo
