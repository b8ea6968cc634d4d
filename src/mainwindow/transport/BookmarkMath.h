#pragma once

// Bookmark arithmetic of the current clip: the distance from the playhead to the next
// bookmark, the order a new bookmark takes, and the timecode a bookmark row shows.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;
struct TimecodeBookmark;

// Frames from the playhead to the next bookmark; a bookmark less than half a second behind
// the playhead still counts as next (the result is then negative). Nothing without a clip
// or without a bookmark ahead.
std::optional<std::int64_t> framesToNextBookmark(const std::optional<PlaylistItem>& row, double scrubFrame);

// Appends and keeps the list ordered by frame; a bookmark at a frame that already has some
// goes after them.
void insertBookmarkByFrame(QList<TimecodeBookmark>& bookmarks, const TimecodeBookmark& bookmark);

// The bookmark's frame, held to the clip, as timecode in the centre readout's mode.
QString bookmarkTimecode(const PlaylistItem& row, const TimecodeBookmark& bookmark, bool relativeMode);

}  // namespace orvelo
