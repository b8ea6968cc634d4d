#pragma once

// Where the preview's frames come from: the player drains the engine's preview queue
// through it once per display refresh, on the refresh thread.

#include <vector>

#include "player/EnginePicture.h"

namespace orvelo {

struct PreviewDrain {
    EnginePicture current;  // the engine's current frame picture, or none
    double paceFps = 0;     // the rate the engine paces its output at; 0 when none
};

class PreviewFrameSource {
public:
    virtual ~PreviewFrameSource() = default;
    // Appends the frames queued since the previous call, oldest first, at most 8.
    virtual PreviewDrain drainPreviewFrames(std::vector<EnginePicture>& into) = 0;
};

}  // namespace orvelo
