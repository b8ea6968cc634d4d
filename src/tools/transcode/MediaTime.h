#pragma once

#include <cstdint>

namespace orvelo {

// A time as a count of units, timeScale units to the second: 1001 at 24000 is one frame of
// 23.976 exactly.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timeScale = 0;
    bool operator==(const MediaTime&) const = default;
};

}  // namespace orvelo
