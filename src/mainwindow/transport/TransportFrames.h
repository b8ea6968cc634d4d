#pragma once

// Rates and seconds as the transport turns them into frames. A probe can report a rate of 0,
// a negative or non-finite one, and a remote command any number of seconds: each is checked
// here before it becomes a frame number.

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

// The rate the transport counts with: the clip's rate, at least 1; a rate that is not finite
// or beyond any real video rate counts as 1 frame per second.
double playableRate(double frameRate);

// seconds × playableRate(rate) rounded to the nearest frame, halves away from zero; nothing
// when the seconds are not finite or the count does not fit a 64-bit frame number.
std::optional<std::int64_t> framesForSeconds(double seconds, double frameRate);

// The clip's last frame: max(total − 1, 0).
std::int64_t lastFrameOf(const PlaylistItem& row);

}  // namespace orvelo
