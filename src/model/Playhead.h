#pragma once

// The transport's small clamped frame computations. Every argument describes the
// current clip: total is its frame count, frames are zero-based. Stateless.

#include <QString>

#include <cstdint>

namespace orvelo::Playhead {

std::int64_t step(std::int64_t from, std::int64_t by, std::int64_t total);
// One-based "n / total", n padded with spaces to the width of total; "n / --" without a total.
QString counterText(std::int64_t frame, std::int64_t total);
// Frames played so far; standing on the section's or clip's last frame counts it as played.
std::int64_t elapsedFrames(std::int64_t frame, std::int64_t sectionLast, std::int64_t total);
std::int64_t frameNearestSeconds(double seconds, double fps, std::int64_t total);
// The percentage spans the whole clip, not the IN/OUT section.
std::int64_t frameAtPercent(double percent, std::int64_t total);

}  // namespace orvelo::Playhead
