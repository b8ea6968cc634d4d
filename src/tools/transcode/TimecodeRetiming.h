#pragma once

// Rewriting a movie's timecode for a new frame rate, so that the re-timed picture's
// timecode still names the same moments: the source's first timecode sample becomes one new
// sample at the new rate. Stateless; any thread.

#include "tools/transcode/MediaTime.h"
#include "tools/transcode/TimecodeSample.h"

#include <cstdint>
#include <optional>

namespace orvelo {

struct Hmsf {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t frames = 0;
    bool operator==(const Hmsf&) const = default;
};

// The timecode that frame number `frames` labels at `quanta` frames per timecode second;
// with drop frame, the numbers dropped at each minute but every tenth are skipped (1800 at
// 30 is 00:01:00;02). A negative frame number counts as 0, a quanta below 1 as 1. Hours wrap
// at 24.
Hmsf hmsf(std::int64_t frames, std::int64_t quanta, bool dropFrame);

// The source's first timecode sample re-timed to `newQuanta` frames per timecode second:
// the same hours, minutes and seconds, the frames scaled to the new rate. Drop frame when
// the source is and the new rate can carry it. None when the sample is not 32-bit timecode
// or holds fewer than 4 bytes. Writes one "[TRANSCODE]" line naming both rates.
std::optional<TimecodeSample> rewriteTimecodeSample(const TimecodeSample& source, MediaTime newFrameDuration,
                                                    std::uint32_t newQuanta, bool dropFrameCapable, MediaTime duration);

}  // namespace orvelo
