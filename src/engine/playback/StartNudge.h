#pragma once

#include <algorithm>

namespace orvelo::engine {

// Opening a reader a hair after a frame's start lands inside that frame, never on the
// tail of the one before.
inline double startNudge(double fps) { return fps > 0 ? std::min(0.1 / fps, 0.002) : 0.002; }

}  // namespace orvelo::engine
