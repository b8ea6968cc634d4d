#include "mainwindow/transport/TransportFrames.h"

#include <algorithm>
#include <cmath>

#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

// As the timecode functions do: above this no real video rate exists.
constexpr double kHighestRate = 1.0e6;
// 2^63, exactly representable; a count at or past it has no 64-bit frame number.
constexpr double kFrameLimit = 9223372036854775808.0;

}  // namespace

double playableRate(double frameRate) {
    if (!std::isfinite(frameRate) || frameRate > kHighestRate) return 1.0;
    return std::max(frameRate, 1.0);
}

std::optional<std::int64_t> framesForSeconds(double seconds, double frameRate) {
    const double frames = std::round(seconds * playableRate(frameRate));
    if (!std::isfinite(frames) || frames >= kFrameLimit || frames < -kFrameLimit) return std::nullopt;
    return static_cast<std::int64_t>(frames);
}

std::int64_t lastFrameOf(const PlaylistItem& row) { return std::max<std::int64_t>(row.fileInfo.totalFrames - 1, 0); }

}  // namespace orvelo
