#include "remote/ltc/LTCFrame.h"

#include <cstdio>

namespace orvelo {

std::string LTCFrame::display() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", hours, minutes, seconds, dropFrame ? ';' : ':', frames);
    return text;
}

LTCFrame LTCFrame::advancedByOneFrame() const {
    LTCFrame next = *this;
    if (++next.frames >= next.fps) {
        next.frames = 0;
        if (++next.seconds >= 60) {
            next.seconds = 0;
            if (++next.minutes >= 60) {
                next.minutes = 0;
                next.hours = (next.hours + 1) % 24;
            }
        }
    }
    // Applied whether or not a carry happened, so that a label that should not exist
    // (a stray 00 or 01 after a skipped minute start) is lifted too.
    if (next.dropFrame && next.seconds == 0 && next.frames == 0 && next.minutes % 10 != 0) next.frames = 2;
    return next;
}

}  // namespace orvelo
