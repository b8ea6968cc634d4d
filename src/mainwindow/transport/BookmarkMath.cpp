/*
 * Finds the distance to the next bookmark, keeps a bookmark list in frame order and turns a
 * bookmark's frame into timecode, without any state of its own.
 */
#include "mainwindow/transport/BookmarkMath.h"

#include <algorithm>
#include <cmath>

#include "core/SaturatingMath.h"
#include "mainwindow/transport/TimeFormatters.h"
#include "mainwindow/transport/TransportFrames.h"
#include "mainwindow/transport/TrimMath.h"
#include "model/PlaylistItem.h"

namespace orvelo {

std::optional<std::int64_t> framesToNextBookmark(const QList<TimecodeBookmark>& bookmarks, std::int64_t playhead,
                                                 double frameRate) {
    // At a rate of 25, half a second is 12.5 and rounds to 13 frames. With the playhead at 100 the
    // earliest frame is 87: a bookmark at 90 gives -10, and one at 86 is passed over.
    const std::int64_t halfSecond = std::llround(readoutFrameRate(frameRate) * 0.5);
    const std::int64_t earliest = saturating::add(playhead, -halfSecond);
    std::optional<std::int64_t> next;
    // The whole list is scanned, so the result does not depend on its order.
    for (const TimecodeBookmark& bookmark : bookmarks)
        if (bookmark.frame >= earliest && (!next || bookmark.frame < *next)) next = bookmark.frame;
    if (!next) return std::nullopt;
    return saturating::add(*next, -playhead);
}

void insertBookmarkByFrame(QList<TimecodeBookmark>& bookmarks, const TimecodeBookmark& bookmark) {
    bookmarks.append(bookmark);
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](const TimecodeBookmark& a, const TimecodeBookmark& b) { return a.frame < b.frame; });
}

QString bookmarkTimecode(const PlaylistItem& row, const TimecodeBookmark& bookmark, bool relativeMode) {
    // A clip without frames has no range to clamp to, so its bookmarks show frame 0.
    const std::int64_t frame =
        row.fileInfo.totalFrames > 0 ? std::clamp<std::int64_t>(bookmark.frame, 0, lastFrameOf(row)) : 0;
    return trimTimecode(frame, row, relativeMode);
}

}  // namespace orvelo
