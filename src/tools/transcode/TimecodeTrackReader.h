#pragma once

// Reads the first sample of a QuickTime movie's track as stored, with its sample description,
// straight from the movie's atoms: the timecode a conversion re-times.

#include "tools/transcode/TimecodeSample.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

// The first sample of the track whose track header carries `trackID` (what FFmpeg's demuxer
// gives as the stream's id). None when the file cannot be read, is no regular file (a FIFO is
// not read twice), is not a movie with that track, the track is empty, or its atoms are damaged.
std::optional<TimecodeSample> firstSample(const QString& moviePath, std::uint32_t trackID);

}  // namespace orvelo
