#pragma once

// The engine's transport state as the application polls it.

#include <cstdint>
#include <string>

namespace orvelo::engine {

struct PlaybackState {
    bool isPlaying = false;
    bool isPaused = false;
    // Playing, but the output stands on a frozen picture: the source stopped answering.
    bool sourceNotResponding = false;
    int64_t currentFrame = 0;
    double currentTime = 0.0;    // seconds
    double remainingTime = 0.0;  // seconds
    std::string timecode;        // "HH:MM:SS:FF", never drop-frame
};

}  // namespace orvelo::engine
