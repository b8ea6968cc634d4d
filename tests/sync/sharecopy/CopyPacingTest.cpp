// The copy's pace: its chunk and rate while playing or not, and the pause that keeps a chunk
// at or below the rate, rounded up and defined for any byte count.

#include "sync/media/CopyPacing.h"

#include "ShareCopyFiles.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvelo::media {
namespace {

using std::chrono::milliseconds;
using test::kMiB;

TEST(CopyPacing, PlayingSlowsTheCopyToSmallChunksAtALowRate) {
    EXPECT_EQ(copyPace(true).chunkBytes, 2 * kMiB);
    EXPECT_EQ(copyPace(true).bytesPerSecond, 15 * kMiB);
    EXPECT_EQ(copyPace(false).chunkBytes, 8 * kMiB);
    EXPECT_EQ(copyPace(false).bytesPerSecond, 200 * kMiB);
}

TEST(CopyPacing, ThePauseKeepsTheRateRoundedUpToWholeMilliseconds) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* name;
        std::int64_t bytes;
        CopyPace pace;
        milliseconds pause;
    } cases[] = {
        {"a playing chunk (133.3 ms)", 2 * kMiB, copyPace(true), milliseconds(134)},
        {"a full chunk", 8 * kMiB, copyPace(false), milliseconds(40)},
        {"a short last chunk", 1, copyPace(false), milliseconds(1)},
        {"nothing copied", 0, copyPace(true), milliseconds(0)},
        {"the largest count", kLargest, copyPace(false), milliseconds(43980465111040)},
        {"the largest count at one byte a second", kLargest, CopyPace{1, 1}, milliseconds::max()},
        {"a rate that is no rate", 8 * kMiB, CopyPace{8 * kMiB, 0}, milliseconds(0)},
        {"a negative count", -1, copyPace(true), milliseconds(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pauseAfter(c.bytes, c.pace), c.pause);
    }
}

}  // namespace
}  // namespace orvelo::media
