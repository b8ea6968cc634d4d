/*
 * Computes playhead positions from steps, times and percentages, and the counter shown for them. A
 * position outside the clip is moved to its nearest end, and a clip without frames gives position
 * 0.
 */
#include "model/Playhead.h"

#include "core/SaturatingMath.h"

#include <algorithm>
#include <cmath>

namespace orvelo::Playhead {
namespace {

// Beyond this the rounded frame no longer fits comfortably; it can only mean "the end".
constexpr double kFarBeyondAnyClip = 9.0e15;

}  // namespace

std::int64_t step(std::int64_t from, std::int64_t by, std::int64_t total) {
    const std::int64_t last = total - 1;
    if (last < 0) return 0;
    const std::int64_t start = std::clamp<std::int64_t>(from, 0, last);
    std::int64_t moved = 0;
    // An overflowing sum lies far past the end the step points to, so that end is the answer.
    if (__builtin_add_overflow(start, by, &moved)) return by > 0 ? last : 0;
    return std::clamp<std::int64_t>(moved, 0, last);
}

QString counterText(std::int64_t frame, std::int64_t total) {
    // A source that counts no frames (a stream) has no total to show or to hold the playhead in.
    if (total < 1)
        return QString::number(saturating::add(std::max<std::int64_t>(frame, 0), 1)) + QStringLiteral(" / --");
    // Frame 4 of 120 reads as "  5 / 120"; the padding keeps the text's width steady while the
    // clip plays.
    const std::int64_t n = frame < 0 ? 1 : std::min(frame, total - 1) + 1;
    const QString totalText = QString::number(total);
    return QString::number(n).rightJustified(totalText.size(), u' ') + QStringLiteral(" / ") + totalText;
}

std::int64_t elapsedFrames(std::int64_t frame, std::int64_t sectionLast, std::int64_t total) {
    if (total < 2) return 0;
    const std::int64_t c = std::clamp<std::int64_t>(frame, 0, total - 1);
    // With 100 frames and a section ending at 49, frame 48 gives 48 and frame 49 gives 50.
    return (c == sectionLast || c == total - 1) ? c + 1 : c;
}

std::int64_t frameNearestSeconds(double seconds, double fps, std::int64_t total) {
    if (!std::isfinite(seconds)) return 0;
    const double rate = std::isfinite(fps) ? std::max(fps, 1.0) : 1.0;
    const double value = std::round(rate * std::max(seconds, 0.0));
    const std::int64_t last = std::max<std::int64_t>(total - 1, 0);
    // Tested before the cast, which is undefined for a double beyond 64 bits.
    if (value >= kFarBeyondAnyClip) return last;
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(value), 0, last);
}

std::int64_t frameAtPercent(double percent, std::int64_t total) {
    if (!std::isfinite(percent)) return 0;
    // Percentages scale the last index, not the count: 50 of 101 frames is frame 50.
    const double fraction = percent < 100.0 ? std::max(percent, 0.0) / 100.0 : 1.0;
    const std::int64_t last = std::max<std::int64_t>(total - 1, 0);
    const auto frame = std::llround(fraction * static_cast<double>(last));
    return std::clamp<std::int64_t>(frame, 0, last);
}

}  // namespace orvelo::Playhead
