// The whole seconds every countdown readout shows: a clip of whole seconds reads its length
// at its first frame at every rate, fractional rates included, and zero at its last frame.

#include "core/RemainingSeconds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvelo {
namespace {

constexpr double kRate2997 = 30000.0 / 1001;
constexpr double kRate23976 = 24000.0 / 1001;
constexpr double kRate5994 = 60000.0 / 1001;

TEST(RemainingSeconds, WholeSecondsLeftAtEachRate) {
    const struct {
        const char* name;
        std::int64_t framesLeft;
        double fps;
        std::int64_t seconds;
    } cases[] = {
        // A 10 s still is laid out as the nearest whole number of frames at the output's rate.
        {"10 s still at 25, first frame", 250, 25, 10},
        {"10 s still at 50, first frame", 500, 50, 10},
        {"10 s still at 29.97 (300 frames, 10.01 s), first frame", 300, kRate2997, 10},
        {"10 s still at 23.976 (240 frames), first frame", 240, kRate23976, 10},
        {"10 s still at 59.94 (599 frames), first frame", 599, kRate5994, 10},
        {"one frame beyond 10 s at 25 rounds up", 251, 25, 11},
        {"one frame beyond 10 s at 29.97 rounds up", 301, kRate2997, 11},
        {"one frame beyond a second at 50 rounds up", 51, 50, 2},
        {"a second of frames at 29.97", 30, kRate2997, 1},
        {"two frames left at 25", 2, 25, 1},
        {"two frames left at 50", 2, 50, 1},
        {"last frame at 25", 1, 25, 0},
        {"last frame at 29.97", 1, kRate2997, 0},
        {"last frame at 50", 1, 50, 0},
        {"nothing left", 0, 25, 0},
        {"past the end", -13, 25, 0},
        {"a rate below 1 counts as 1", 3, 0.5, 3},
        {"a rate of 0 counts as 1", 3, 0, 3},
        {"a rate that is not a number counts as 1", 90, std::nan(""), 90},
        {"an infinite rate leaves no time", 90, std::numeric_limits<double>::infinity(), 0},
        {"the largest count stays defined", std::numeric_limits<std::int64_t>::max(), 1, 9'000'000'000'000'000},
    };
    for (const auto& c : cases) EXPECT_EQ(remainingWholeSeconds(c.framesLeft, c.fps), c.seconds) << c.name;
}

}  // namespace
}  // namespace orvelo
