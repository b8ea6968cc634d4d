#pragma once

// Timecode counting shared by the C interface's helpers. One rule everywhere: drop-frame
// counting exists only for multiples of 30 at 1000/1001 (29.97, 59.94, ...), never for
// 23.976, which counts as 24 frames to the second.

#include <cstdint>

namespace orvelo::engine {

struct TimecodeFields {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

// The standard rate an arbitrary fps counts timecode at (29.97, 30, 23.976, 24, 25,
// 59.94, 60, 50, or the nearest of 15, 24, 25, 30, 50, 59.94); 0 for a rate that is not
// finite or not above 0.
double timecodeRateFor(double fps);

// True for 29.97, 59.94 and other multiples of 30 at 1000/1001.
bool isDropFrameRate(double fps);

// Frames from 00:00:00:00 to the timecode at the standard rate, drop-frame where the
// rate is a drop-frame rate.
int64_t timecodeToFrameCount(const TimecodeFields& timecode, double standardRate);

// The timecode of a frame number; drop-frame counting only when asked and the rate is a
// drop-frame rate. Hours are not wrapped at 24. Negative frames count as 0; a rate that
// is not finite gives 00:00:00:00.
TimecodeFields frameToTimecode(int64_t frame, bool dropFrame, double fps);

}  // namespace orvelo::engine
