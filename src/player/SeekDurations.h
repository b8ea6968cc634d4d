#pragma once

// How long the player's recent frame seeks took, from the request until the sought frame was
// ready: the Backup's corrective cut starts its seek that long before the frame must show,
// since meanwhile the output lives on the frames decoded ahead. The longest of the last few
// counts, so that a quick seek near a key frame does not hide the slow ones. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvelo {

class SeekDurations {
public:
    static constexpr std::size_t kKept = 4;

    void add(std::int64_t ns);
    // The longest of the last kKept; 0 before the first.
    std::int64_t longestRecentNs() const;

private:
    std::array<std::int64_t, kKept> recent_{};
    std::size_t next_ = 0;
};

}  // namespace orvelo
