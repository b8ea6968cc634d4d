#pragma once

// Converts one media file into a ProRes movie in a QuickTime container, on FFmpeg's
// libraries: the picture in the chosen flavour, optionally scaled down and re-timed to a new
// frame rate by repeating or dropping pictures; the sound as 24-bit PCM at the source's rate
// and channel count; the timecode passed through, or rewritten for the new rate. Blocks the
// calling thread until the movie is complete, has failed or was cancelled.

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "tools/transcode/TranscodeFrameRate.h"
#include "tools/transcode/TranscodePreset.h"
#include "tools/transcode/TranscodeResolution.h"

namespace orvelo {

struct TranscodeRequest {
    QString sourcePath;
    // Where the movie is written: a new, empty regular file the caller created and opened for
    // reading and writing. The pipeline writes through it and never closes it; it never opens
    // a path for writing itself.
    int destinationFd = -1;
    TranscodePreset preset = TranscodePreset::proResHQ;
    TranscodeResolution resolution = TranscodeResolution::original;
    TranscodeFrameRate frameRate = TranscodeFrameRate::original;
    // The row's length, for progress only; below 0.001 it counts as 0.001.
    double durationSeconds = 0;
    // How long one read of the source may wait for data before the source counts as not
    // responding and the conversion fails.
    std::chrono::milliseconds sourceReadTimeLimit{10000};
};

// Called once per written picture, with 0…1, and with 1 once the movie is complete; on the
// calling thread, which is where the movie's packets are written.
using TranscodeProgress = std::function<void(double fraction)>;

// None when the movie is complete, and also when `cancelRequested` was seen set (the caller
// tells the two apart by the flag, and deletes what was written). Otherwise why it failed:
// "no video track", "decode failed", that the source is not responding, is a device or has
// pictures too large to decode, … or FFmpeg's own description of its error.
std::optional<QString> transcodeMovie(const TranscodeRequest& request, const std::atomic<bool>& cancelRequested,
                                      const TranscodeProgress& progress);

}  // namespace orvelo
