/*
 * Keeps durations in a ring where each new one replaces the oldest; negative values count as zero.
 */
#include "player/SeekDurations.h"

#include <algorithm>

namespace orvelo {

void SeekDurations::add(std::int64_t ns) {
    recent_[next_] = std::max<std::int64_t>(ns, 0);
    next_ = (next_ + 1) % kKept;
}

std::int64_t SeekDurations::longestRecentNs() const { return *std::max_element(recent_.begin(), recent_.end()); }

}  // namespace orvelo
