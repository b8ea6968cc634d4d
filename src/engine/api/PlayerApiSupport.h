#pragma once

// What the C interface's functions share: the handles' real types and the per-thread
// copies through which texts are returned.

#include <string>

#include "engine/base/PixelBufferHandle.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/player_api.h"

namespace orvelo::engine {

inline VideoFilePlayer* playerFrom(orvelo_player* handle) { return reinterpret_cast<VideoFilePlayer*>(handle); }
inline orvelo_player* handleFor(VideoFilePlayer* player) { return reinterpret_cast<orvelo_player*>(player); }

// An optional text argument: null counts as empty.
inline std::string optionalText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Keeps text in the calling function's own per-thread copy and returns it, or null for
// an empty text.
inline const char* returnedText(std::string& perThreadCopy, std::string text) {
    perThreadCopy = std::move(text);
    return perThreadCopy.empty() ? nullptr : perThreadCopy.c_str();
}

}  // namespace orvelo::engine
