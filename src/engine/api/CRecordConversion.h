#pragma once

// Turns the engine's records into the fixed-size C records of the C interface.

#include <cstddef>
#include <string_view>

#include "engine/media/VideoFileInfo.h"
#include "engine/playback/PlaybackState.h"
#include "engine/player_api.h"

namespace orvelo::engine {

// Keeps printable ASCII only, at most capacity - 1 bytes, then a zero byte; a label
// with nothing printable becomes an em dash.
void copySanitizedLabel(std::string_view label, char* destination, size_t capacity);

// Copies raw bytes, cut to capacity - 1, then a zero byte.
void copyTruncated(std::string_view text, char* destination, size_t capacity);
// As copyTruncated, never cutting a UTF-8 character in two.
void copyWholeCharacters(std::string_view text, char* destination, size_t capacity);

CVideoFileInfo convertFileInfo(const VideoFileInfo& info);
CPlaybackState convertPlaybackState(const PlaybackState& state);

}  // namespace orvelo::engine
