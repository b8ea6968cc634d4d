/*
 * Decides whether a picture needs new timing and counts how often each source picture is repeated
 * on the new grid. RetimeGrid holds only counters: arrive is called once per source picture, in
 * presentation order, and finish once after the last.
 */
#include "tools/transcode/PictureRetiming.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

std::optional<MediaTime> retimedFrameDuration(TranscodeFrameRate rate, double sourceRate) {
    const std::optional<double> chosen = nominalRate(rate);
    if (!chosen) return std::nullopt;
    // With 24 chosen, a source at 23.976 is 0.024 away and re-timed; one at 23.995 keeps its
    // timing.
    if (sourceRate > 0 && std::abs(*chosen - sourceRate) <= 0.01) return std::nullopt;
    return exactFrameDuration(rate);
}

namespace {

// Times of a day-long movie in 1/60000 s multiplied by a time scale outgrow 64 bits.
__extension__ typedef __int128 WideCount;

// How many k ≥ 0 have k × frame < time: the whole frames before `time`, a started one counted.
std::int64_t framesBefore(MediaTime time, MediaTime frame) {
    if (time.value <= 0 || time.timeScale <= 0 || frame.value <= 0 || frame.timeScale <= 0) return 0;
    const WideCount numerator = WideCount(time.value) * frame.timeScale;
    const WideCount denominator = WideCount(time.timeScale) * frame.value;
    // Division rounding up: 1/10 s on 1/25 s frames is (25 + 9) / 10 = 3, the frames at 0, 0.04
    // and 0.08.
    const WideCount count = (numerator + denominator - 1) / denominator;
    return count > INT64_MAX ? INT64_MAX : std::int64_t(count);
}

}  // namespace

RetimeGrid::RetimeGrid(MediaTime frameDuration, MediaTime trackDuration)
    : frameDuration_(frameDuration), openEnded_(trackDuration.value <= 0 || trackDuration.timeScale <= 0),
      frameCount_(openEnded_ ? INT64_MAX : framesBefore(trackDuration, frameDuration)) {}

std::int64_t RetimeGrid::arrive(MediaTime presentation) {
    if (!holding_) {
        holding_ = true;
        return 0;
    }
    // On 1/25 s frames, pictures at 0, 0.1 and 0.11 return 0, 3 and 0: the one at 0.1 is never
    // shown.
    const std::int64_t due = std::min(framesBefore(presentation, frameDuration_), frameCount_);
    const std::int64_t count = std::max<std::int64_t>(due - written_, 0);
    written_ += count;
    return count;
}

std::int64_t RetimeGrid::finish() {
    if (!holding_) return 0;
    if (openEnded_) frameCount_ = written_ + 1;
    const std::int64_t count = std::max<std::int64_t>(frameCount_ - written_, 0);
    written_ += count;
    return count;
}

}  // namespace orvelo
