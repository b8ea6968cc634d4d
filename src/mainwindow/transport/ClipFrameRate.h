#pragma once

// A row's frame rate as the transport may divide and round with it. A bad probe can leave a
// rate that is not a number, infinite or absurd; turned into frames it would be undefined,
// so such a rate is refused with a log line and the stand-in rate used.

namespace orvelo {

struct PlaylistItem;

inline constexpr double kFallbackFrameRate = 30.0;
// Frame rates beyond this are no video rate; a probe that reports one is wrong.
inline constexpr double kHighestFrameRate = 1000.0;

// The row's rate, at least 1; the fallback rate (with a "[TRANSPORT]" line) when the rate is
// not finite or above the highest rate.
double usableFrameRate(const PlaylistItem& row);

}  // namespace orvelo
