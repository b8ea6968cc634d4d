#pragma once

// Turns the engine's records into the fixed-size C records of the C interface; its text
// fields are filled as CTextFields.h says.

#include "engine/base/CTextFields.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/playback/PlaybackState.h"
#include "engine/player_api.h"

namespace orvelo::engine {

CVideoFileInfo convertFileInfo(const VideoFileInfo& info);
CPlaybackState convertPlaybackState(const PlaybackState& state);

}  // namespace orvelo::engine
