#pragma once

// The preview drain over the engine's C interface.

#include <vector>

#include "engine/player_api.h"
#include "player/PreviewFrameSource.h"

namespace orvelo {

// Takes up to 8 queued frames from the engine, appending the non-empty ones oldest first.
// A null handle drains nothing and returns none and 0.
PreviewDrain drainEnginePreviewFrames(orvelo_player* player, std::vector<EnginePicture>& into);

}  // namespace orvelo
