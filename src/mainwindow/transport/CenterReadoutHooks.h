#pragma once

// What the trims, the timecode entry and the bookmarks need of the centre timecode readout,
// which the transport panel owns: whether it reads timecode from the clip's first frame
// (relative mode, after its fallbacks), and the switch to the next-bookmark countdown.

#include <functional>

namespace orvelo {

struct CenterReadoutHooks {
    std::function<bool()> isRelativeMode = [] { return false; };
    std::function<void()> showNextBookmarkCountdown = [] {};
};

}  // namespace orvelo
