#pragma once

// Where the I and O edits put a row's IN and OUT for a playhead, and the texts the seek bar
// shows for a trim. IN stays before OUT: IN never passes OUT − 1, OUT never drops below IN + 1.

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;

// max(0, min(playhead, (OUT or total) − 1)).
std::int64_t inFrameAtPlayhead(const PlaylistItem& row, std::int64_t playhead);
// OUT is exclusive, so the frame under the playhead is the last one played:
// max((IN or 0) + 1, min(clamp(playhead, 0, total − 1) + 1, total)).
std::int64_t outFrameAtPlayhead(const PlaylistItem& row, std::int64_t playhead);
// The last frame inside the trim, where the OUT triangle stands; nothing without a row or OUT.
std::optional<double> trimOutMarkerFrame(const std::optional<PlaylistItem>& row);

// The timecode of a frame of the row as the centre readout reads timecode: counted from the
// clip's first frame in relative mode, the file's own timecode otherwise.
QString trimTimecode(std::int64_t position, const PlaylistItem& row, bool relativeMode);
// "IN <timecode> → OUT <timecode>" of the first and last frames played.
QString trimRangeSummary(const PlaylistItem& row, bool relativeMode);

}  // namespace orvelo
