#pragma once

// The engine's transport state as the views see it, read from the C interface's record.

#include <QString>

#include <cstdint>

#include "engine/player_api.h"

namespace orvelo {

struct PlaybackState {
    bool isPlaying = false;
    bool isPaused = false;
    // Playing, but the output stands on a frozen picture: the clip's source stopped answering.
    bool sourceNotResponding = false;
    std::int64_t currentFrame = 0;
    double currentTime = 0.0;    // seconds from the clip's start
    double remainingTime = 0.0;  // seconds to the clip's end
    QString currentTimecode = QStringLiteral("00:00:00:00");

    friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};

PlaybackState playbackStateFrom(const CPlaybackState& record);

}  // namespace orvelo
