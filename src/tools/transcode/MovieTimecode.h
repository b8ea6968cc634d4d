#pragma once

// The timecode a converted movie's picture carries, as the label FFmpeg's QuickTime muxer
// turns into the movie's timecode track ("01:00:00:12"; ";" before the frames for drop frame).

#include "tools/transcode/MediaTime.h"
#include "tools/transcode/TranscodeFrameRate.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

// Frame number `frames` at `quanta` frames per timecode second, as a label.
QString timecodeLabel(std::int64_t frames, std::int64_t quanta, bool dropFrame);

// The label of the source's first timecode sample re-timed to `rate`, read from the movie's
// timecode track `trackID`. None, with the "[TRANSCODE] … could not be re-timed — dropped"
// line, when the sample cannot be read or rewritten.
std::optional<QString> retimedTimecode(const QString& sourcePath, std::uint32_t trackID, TranscodeFrameRate rate,
                                       MediaTime videoDuration);

}  // namespace orvelo
