#pragma once

// Which bookmark of a clip comes next from the playhead. Stateless.

#include <QList>

#include <cstdint>
#include <optional>

namespace orvelo {

struct TimecodeBookmark;

// The earliest bookmark frame not before playhead − half a second (rounded, halves away from
// zero, at max(rate, 1)), minus the playhead: down to −half a second, so a bookmark stays the
// next one until the playhead is more than half a second past it. Nothing when none qualifies.
std::optional<std::int64_t> framesToNextBookmark(const QList<TimecodeBookmark>& bookmarks, std::int64_t playhead,
                                                 double frameRate);

}  // namespace orvelo
