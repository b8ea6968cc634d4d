#include "mainwindow/transport/BookmarkMath.h"

#include <cmath>

#include "mainwindow/transport/TimeFormatters.h"
#include "model/PlaylistTypes.h"

namespace orvelo {

std::optional<std::int64_t> framesToNextBookmark(const QList<TimecodeBookmark>& bookmarks, std::int64_t playhead,
                                                 double frameRate) {
    const std::int64_t halfSecond = std::llround(readoutFrameRate(frameRate) * 0.5);
    const std::int64_t earliest = playhead - halfSecond;
    std::optional<std::int64_t> next;
    for (const TimecodeBookmark& bookmark : bookmarks)
        if (bookmark.frame >= earliest && (!next || bookmark.frame < *next)) next = bookmark.frame;
    if (!next) return std::nullopt;
    return *next - playhead;
}

}  // namespace orvelo
