#pragma once

// What the countdown, the timecode message and the status feed measure: the frames left
// in a row from the playhead, and their texts. The name markers that tell a row's flags
// apart in the status feed and on the countdown.

#include "settings/SettingsEnums.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

struct PlayheadWindow {
    // The playhead clamped into the file.
    std::int64_t current = 0;
    // Where the count starts: the playhead, raised to the IN point.
    std::int64_t start = 0;
    // The exclusive end: the trimmed end with an IN or OUT point, else the file's end.
    std::int64_t end = 0;

    // Never negative.
    std::int64_t framesLeft() const { return end > start ? end - start : 0; }
};

// None when the playhead frame is not a finite number within 64 bits; such a tick is skipped.
std::optional<PlayheadWindow> playheadWindow(const PlaylistItem& row, double scrubFrame);

// The time left as the timecode message sends it; one frame left reads as no time left.
QString formatOSCRemaining(std::int64_t framesLeft, double frameRate, OSCTimecodeFormat format);

// The marker after a row's name in the status feed (loop, auto-follow, auto-first, with
// "B" for a start in black) and on the countdown (the same without the "B").
QString statusMarker(const PlaylistItem& row);
QString countdownMarker(const PlaylistItem& row);

}  // namespace orvelo
