#pragma once

// Turns the engine's records into the fixed-size C records of the C interface; its text
// fields are filled as CTextFields.h says.

#include "engine/base/CTextFields.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/playback/PlaybackState.h"
#include "engine/player_api.h"

#include <cstring>

namespace orvelo::engine {

// A record with every byte zero, its padding too: a record crosses the C interface whole, and
// none of its bytes is left holding whatever the stack held before.
template <typename Record>
Record zeroedRecord() {
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

CVideoFileInfo convertFileInfo(const VideoFileInfo& info);
CPlaybackState convertPlaybackState(const PlaybackState& state);

}  // namespace orvelo::engine
