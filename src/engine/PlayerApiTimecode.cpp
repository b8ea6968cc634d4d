// The C interface: timecode helpers that need no player.

#include <algorithm>
#include <cmath>

#include "engine/TimecodeMath.h"
#include "engine/player_api.h"

using namespace orvelo::engine;

namespace {

// Beyond this many frames a time is not a clip position; it only overflows.
constexpr double kMaxFrameNumber = 1e12;

// Any of the four pointers may be null; that field is then left out.
void writeTimecode(const TimecodeFields& timecode, int32_t* hours, int32_t* minutes, int32_t* seconds,
                   int32_t* frames) {
    if (hours != nullptr) *hours = timecode.hours;
    if (minutes != nullptr) *minutes = timecode.minutes;
    if (seconds != nullptr) *seconds = timecode.seconds;
    if (frames != nullptr) *frames = timecode.frames;
}

}  // namespace

extern "C" {

double timecode_to_seconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t frames, double fps) {
    const double rate = timecodeRateFor(fps);
    // A rate of zero or less gives 0 before the division by fps is reached.
    if (rate <= 0) return 0;
    // The fields are counted at the timecode rate, but the count is divided by the caller's own
    // fps.
    return double(timecodeToFrameCount(TimecodeFields{hours, minutes, seconds, frames}, rate)) / fps;
}

void seconds_to_timecode(double seconds, double fps, int32_t* hours, int32_t* minutes, int32_t* secs, int32_t* frames) {
    const double rate = timecodeRateFor(fps);
    // The half makes the later cast round to the nearest frame: 0.99 s at 25 fps is 24.75, plus
    // 0.5 is 25.25, so frame 25.
    const double position = seconds * fps + 0.5;
    if (rate <= 0 || !std::isfinite(position)) {
        writeTimecode({}, hours, minutes, secs, frames);
        return;
    }
    // Clamped before the cast, since converting a double outside the int64_t range is undefined; a
    // negative time becomes frame 0.
    const auto frame = int64_t(std::clamp(position, 0.0, kMaxFrameNumber));
    writeTimecode(frameToTimecode(frame, isDropFrameRate(rate), rate), hours, minutes, secs, frames);
}

// Unlike seconds_to_timecode, this takes the drop-frame choice from the caller.
void frame_to_timecode(int64_t frame, bool dropFrame, int32_t* hours, int32_t* minutes, int32_t* seconds,
                       int32_t* frames, double fps) {
    writeTimecode(frameToTimecode(frame, dropFrame, fps), hours, minutes, seconds, frames);
}

}  // extern "C"
