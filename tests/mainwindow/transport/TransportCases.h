#pragma once

// What the transport's table tests share: the doubles without a finite value that a bad probe
// or a remote command can bring, and a row with bookmarks put on it.

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "model/PlaylistItem.h"

namespace orvelo::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The row with a bookmark on each of the frames, in the order given.
inline PlaylistItem withBookmarks(PlaylistItem row, std::initializer_list<std::int64_t> frames) {
    for (const std::int64_t frame : frames) row.bookmarks.append(TimecodeBookmark{QUuid::createUuid(), frame, {}});
    return row;
}

}  // namespace orvelo::test
