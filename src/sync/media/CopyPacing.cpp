/*
 * Picks a chunk size and rate by whether playback runs, and works out the pause that holds a copy
 * to that rate.
 */
#include "sync/media/CopyPacing.h"

#include <limits>

namespace orvelo::media {
namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

// Holds a 64-bit byte count times 1000 (the project builds with GCC on Linux).
__extension__ typedef unsigned __int128 WideCount;

}  // namespace

CopyPace copyPace(bool playing) { return playing ? CopyPace{2 * kMiB, 15 * kMiB} : CopyPace{8 * kMiB, 200 * kMiB}; }

std::chrono::milliseconds pauseAfter(std::int64_t bytes, const CopyPace& pace) {
    using Rep = std::chrono::milliseconds::rep;
    if (bytes <= 0 || pace.bytesPerSecond <= 0) return std::chrono::milliseconds(0);
    const auto rate = static_cast<WideCount>(pace.bytesPerSecond);
    // Adding rate - 1 rounds up: 2 MiB at 15 MiB/s takes 133.3 ms and gives 134.
    const WideCount pause = (static_cast<WideCount>(bytes) * 1000 + rate - 1) / rate;
    constexpr auto kLongest = static_cast<WideCount>(std::numeric_limits<Rep>::max());
    // A pause too long for the type becomes its maximum instead of wrapping.
    return std::chrono::milliseconds(pause > kLongest ? std::numeric_limits<Rep>::max() : static_cast<Rep>(pause));
}

}  // namespace orvelo::media
