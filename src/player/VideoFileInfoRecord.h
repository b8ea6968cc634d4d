#pragma once

// The application's clip information read from the engine's fixed-size record, and the
// value shown while no clip is loaded.

#include "engine/player_api.h"
#include "model/VideoFileInfo.h"

namespace orvelo {

// Any thread may call it.
VideoFileInfo videoFileInfoFrom(const CVideoFileInfo& record);

// Empty texts, zero numbers, false flags, frame rate 25.
VideoFileInfo unloadedVideoFileInfo();

}  // namespace orvelo
