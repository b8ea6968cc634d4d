#pragma once

// How fast a copy to the Backup's share may go: slowly while either machine plays, so the
// copy never competes with playback for the disk or the network, fast otherwise. Decided
// again before every chunk.

#include <chrono>
#include <cstdint>

namespace orvelo::media {

struct CopyPace {
    std::int64_t chunkBytes = 0;
    std::int64_t bytesPerSecond = 0;
};

// 2 MiB chunks at 15 MiB/s while playing; 8 MiB chunks at 200 MiB/s otherwise.
CopyPace copyPace(bool playing);

// The pause after copying `bytes` that keeps the average at or below the pace's rate,
// rounded up to whole milliseconds.
std::chrono::milliseconds pauseAfter(std::int64_t bytes, const CopyPace& pace);

}  // namespace orvelo::media
