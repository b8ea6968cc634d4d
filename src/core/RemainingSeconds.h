#pragma once

// The whole seconds a countdown reads: the transport's remaining time and next-bookmark
// readout, the countdown surfaces and the timecode message all show this one figure.
// Rounded up, so the digits reach zero with the clip, but counted from the middle of the
// frame on the output: a duration made of whole frames at a fractional rate (300 frames for
// 10 s at 29.97) reads 10 at its first frame, not 11. Fewer than 2 frames read zero, so the
// last frame already shows zero.

#include <cstdint>

namespace orvelo {

// A rate below 1, or not a number, counts as 1.
std::int64_t remainingWholeSeconds(std::int64_t framesLeft, double fps);

}  // namespace orvelo
