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

// The timecode a converted movie is written with: its label, and the flags its description
// carries when they are known.
struct WrittenTimecode {
    QString label;
    std::optional<std::uint32_t> flags;
};

// The source's first timecode sample re-timed to `rate`, read from the movie's timecode track
// `trackID`. None, with the "[TRANSCODE] … could not be re-timed — dropped" line, when the
// sample cannot be read or rewritten.
std::optional<WrittenTimecode> retimedTimecode(const QString& sourcePath, std::uint32_t trackID,
                                               TranscodeFrameRate rate, MediaTime videoDuration);

// The source's timecode passed through: `label` as the demuxer read it, with the flags of the
// source's timecode description where the movie's atoms give them.
WrittenTimecode passedThroughTimecode(const QString& sourcePath, std::uint32_t trackID, const QString& label);

}  // namespace orvelo
