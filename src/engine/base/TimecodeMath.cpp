/*
 * Converts between frame counts and hour, minute, second and frame fields, and snaps measured
 * rates to standard ones. Drop-frame counting skips labels, not pictures: at 29.97, frame labels
 * 00 and 01 are left out at the start of each minute except every tenth. One conversion subtracts
 * the skipped labels and the other adds them back.
 */
#include "engine/base/TimecodeMath.h"

#include <algorithm>
#include <cmath>

namespace orvelo::engine {

namespace {

// Rates beyond this are not video rates; they would only overflow the arithmetic.
constexpr double kMaxRate = 1000.0;
// Years of frames at any rate, and hours that still fit the fields.
constexpr int64_t kMaxFrame = 1'000'000'000'000;

struct StandardRateBand {
    double low;
    double high;
    double rate;
};

constexpr StandardRateBand kStandardBands[] = {
    {29.965, 29.975, 30000.0 / 1001.0},
    {29.995, 30.005, 30.0},
    {23.97, 23.98, 24000.0 / 1001.0},
    {23.995, 24.005, 24.0},
    {24.995, 25.005, 25.0},
    {59.935, 59.945, 60000.0 / 1001.0},
    {59.995, 60.005, 60.0},
    {49.995, 50.005, 50.0},
};

int64_t roundHalfAway(double value) { return int64_t(std::llround(value)); }

}  // namespace

double timecodeRateFor(double fps) {
    if (!std::isfinite(fps) || fps <= 0) return 0;
    for (const StandardRateBand& band : kStandardBands)
        if (fps >= band.low && fps <= band.high) return band.rate;
    // Rates outside the narrow bands go to a nearby standard one: 29.98 becomes 30, 48 becomes 50,
    // 120 becomes 59.94.
    if (fps < 20) return 15.0;
    if (fps < 25) return 24.0;
    if (fps < 27.5) return 25.0;
    if (fps < 32.5) return 30.0;
    if (fps < 55) return 50.0;
    return 60000.0 / 1001.0;
}

bool isDropFrameRate(double fps) {
    if (!std::isfinite(fps) || fps <= 0 || fps > kMaxRate) return false;
    const int64_t nominal = roundHalfAway(fps);
    // 29.97 rounds to 30 and lies within 0.01 of 30000/1001, so it passes; exactly 30 is about
    // 0.03 away and fails, and 23.976 fails because 24 is no multiple of 30.
    return nominal % 30 == 0 && std::fabs(fps - double(nominal) * 1000.0 / 1001.0) < 0.01;
}

int64_t timecodeToFrameCount(const TimecodeFields& timecode, double standardRate) {
    const int64_t nominal = std::max<int64_t>(roundHalfAway(std::min(standardRate, kMaxRate)), 1);
    const int64_t totalMinutes = int64_t(timecode.hours) * 60 + timecode.minutes;
    int64_t frames = (totalMinutes * 60 + timecode.seconds) * nominal + timecode.frames;
    if (isDropFrameRate(standardRate)) {
        const int64_t dropPerMinute = nominal / 15;
        // At 29.97, 00:01:00 frame 2 is label 1802, less 2 for one dropping minute: frame 1800.
        frames -= dropPerMinute * (totalMinutes - totalMinutes / 10);
    }
    return frames;
}

TimecodeFields frameToTimecode(int64_t frame, bool dropFrame, double fps) {
    if (!std::isfinite(fps)) return {};
    fps = std::clamp(fps, -kMaxRate, kMaxRate);
    frame = std::clamp<int64_t>(frame, 0, kMaxFrame);
    // A zero or negative rate counts as 1, which keeps the divisions below defined.
    const int64_t fpsInt = std::max<int64_t>(roundHalfAway(fps), 1);
    TimecodeFields timecode;
    if (!dropFrame || !isDropFrameRate(fps)) {
        timecode.frames = int32_t(frame % fpsInt);
        timecode.seconds = int32_t((frame / fpsInt) % 60);
        timecode.minutes = int32_t((frame / fpsInt / 60) % 60);
        timecode.hours = int32_t(frame / fpsInt / 3600);
        return timecode;
    }
    const int64_t dropPerMinute = roundHalfAway(fps * 0.066666);
    const int64_t framesPer10Min = std::max<int64_t>(roundHalfAway(fps * 600), 1);
    const int64_t framesPerMinute = std::max<int64_t>(fpsInt * 60 - dropPerMinute, 1);
    const int64_t tens = frame / framesPer10Min;
    const int64_t rest = frame % framesPer10Min;
    int64_t added = 9 * dropPerMinute * tens;
    // The first minute of each ten drops nothing and so is longer by dropPerMinute, hence the
    // subtraction. At 29.97, frame 1799 adds 0 and stays 00:00:59 frame 29; frame 1800 adds 2 *
    // (1798 / 1798) = 2 and becomes 00:01:00 frame 2.
    if (rest > dropPerMinute) added += dropPerMinute * ((rest - dropPerMinute) / framesPerMinute);
    const int64_t counted = frame + added;
    const int64_t totalSeconds = counted / fpsInt;
    timecode.frames = int32_t(counted % fpsInt);
    timecode.hours = int32_t(totalSeconds / 3600);
    timecode.minutes = int32_t(totalSeconds / 60 - int64_t(timecode.hours) * 60);
    timecode.seconds = int32_t(totalSeconds % 60);
    return timecode;
}

}  // namespace orvelo::engine
