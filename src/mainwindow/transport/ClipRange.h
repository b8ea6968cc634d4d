#pragma once

// Where a row is parked and where its section lies, from the row's cached file information
// (not the engine's).

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

// The frame a row is cued on: its IN clamped into the file (0 without IN).
std::int64_t cueFrame(const PlaylistItem& row);
// The current row's IN frame clamped into the file; 0 without IN or without a row.
std::int64_t trimInPosition(const std::optional<PlaylistItem>& row);
// The exclusive end of the current row's played range: OUT when it lies inside the file,
// else the frame count, and always past IN; 0 without a row.
std::int64_t trimOutPosition(const std::optional<PlaylistItem>& row);
// The seek that brings a row back to IN: IN, but never past the file's last frame.
std::int64_t inSeekFrame(const PlaylistItem& row);

}  // namespace orvelo
