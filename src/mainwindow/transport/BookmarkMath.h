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

// The earliest bookmark frame not before playhead − half a second (rounded, halves away from
// zero, at max(rate, 1)), minus the playhead: down to −half a second, so a bookmark stays the
// next one until the playhead is more than half a second past it. Nothing when none qualifies.
std::optional<std::int64_t> framesToNextBookmark(const QList<TimecodeBookmark>& bookmarks, std::int64_t playhead,
                                                 double frameRate);

// Appends and keeps the list ordered by frame; a bookmark at a frame that already has some
// goes after them.
void insertBookmarkByFrame(QList<TimecodeBookmark>& bookmarks, const TimecodeBookmark& bookmark);

// The bookmark's frame, held to the clip, as timecode in the centre readout's mode.
QString bookmarkTimecode(const PlaylistItem& row, const TimecodeBookmark& bookmark, bool relativeMode);

}  // namespace orvelo
