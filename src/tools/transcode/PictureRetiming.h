#pragma once

// Whether a conversion re-times the picture, and the frame grid it then writes: output frame k
// stands at k × D and shows the latest source picture that is due by then.

#include "tools/transcode/MediaTime.h"
#include "tools/transcode/TranscodeFrameRate.h"

#include <cstdint>
#include <optional>

namespace orvelo {

// The frame duration to re-time to: none for `original` and for a source within 0.01 frames a
// second of the chosen rate; otherwise the chosen rate's exact duration, also when the
// source's rate is unknown (0 or less).
std::optional<MediaTime> retimedFrameDuration(TranscodeFrameRate rate, double sourceRate);

// The output frames of one re-timed picture, told the source pictures in presentation order.
// Frame k carries the latest source picture whose time is not after k × D; the first frame
// carries the first source picture even when it comes later than 0, and the last source
// picture is repeated up to the end. There are as many frames as k with k × D < the track's
// duration. A source that does not know its duration ends with its last picture, shown once.
class RetimeGrid {
public:
    RetimeGrid(MediaTime frameDuration, MediaTime trackDuration);

    std::int64_t frameCount() const { return frameCount_; }
    // Output frames handed out so far: the next frame's index.
    std::int64_t written() const { return written_; }
    bool complete() const { return written_ >= frameCount_; }

    // A source picture at `presentation` comes due: how many output frames the picture held
    // until now carries (none for the first picture, and none for one dropped because a later
    // one came due for the same output frame).
    std::int64_t arrive(MediaTime presentation);
    // The source ran out: how many output frames the last picture carries to the end.
    std::int64_t finish();

private:
    MediaTime frameDuration_;
    bool openEnded_;
    std::int64_t frameCount_ = 0;
    std::int64_t written_ = 0;
    bool holding_ = false;
};

}  // namespace orvelo
