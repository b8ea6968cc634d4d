/*
 * Tables of inputs and exact results pin down the frame arithmetic of Playhead: stepping, the
 * counter text, elapsed frames, and the frame for a time or a percentage. Frames are counted from
 * 0, so the last one is the total less one, and out-of-range input is clamped to the clip. Each
 * test walks its table through one static function with no shared state, and the trace names the
 * failing row.
 */
#include "model/Playhead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvelo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();

struct StepCase {
    std::int64_t from, by, total, expected;
};

// The start is clamped before the step is added: -10 by 3 gives 0 + 3 = 3, and 500 by -1 in 100
// frames gives 99 - 1 = 98. An empty clip gives 0.
TEST(PlayheadStep, ClampsStartAndResultToTheClip) {
    const std::vector<StepCase> cases = {
        {5, 1, 0, 0},       {-3, -1, 0, 0},    {0, 5, 1, 0},     {-10, 3, 100, 3},       {98, 5, 100, 99},
        {500, -1, 100, 98}, {10, -20, 100, 0}, {99, 0, 100, 99}, {0, kLargest, 100, 99}, {50, -kLargest, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.by << " of " << c.total);
        EXPECT_EQ(Playhead::step(c.from, c.by, c.total), c.expected);
    }
}

// Frame 4 of 120 shows as 5, padded to three places. Without a total the frame is not clamped from
// above, and the largest integer is shown as it is because adding one would overflow.
TEST(PlayheadCounterText, OneBasedAndPaddedToTheWidthOfTheTotalOrOpenWithoutOne) {
    const std::vector<std::tuple<std::int64_t, std::int64_t, const char*>> cases = {
        {0, 0, "1 / --"},        {3, -4, "4 / --"}, {4, 120, "  5 / 120"},
        {119, 120, "120 / 120"}, {-2, 0, "1 / --"}, {kLargest, 0, "9223372036854775807 / --"},
        {500, 120, "120 / 120"}, {-1, 7, "1 / 7"},  {0, 1, "1 / 1"},
        {8, 10, " 9 / 10"},
    };
    for (const auto& [frame, total, text] : cases) {
        SCOPED_TRACE(testing::Message() << frame << " of " << total);
        EXPECT_EQ(Playhead::counterText(frame, total), QString::fromLatin1(text));
    }
}

// A frame's index equals the number of frames before it, so 38 gives 38; the section's last frame,
// 39, also counts itself and gives 40. A clip of one frame gives 0.
TEST(PlayheadElapsedFrames, TheLastFrameOfTheSectionOrClipCountsAsPlayed) {
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> cases = {
        // frame, sectionLast, total, elapsed
        {0, 0, 1, 0},       {5, 9, 0, 0},        {39, 39, 100, 40}, {38, 39, 100, 38},
        {99, 39, 100, 100}, {500, 39, 100, 100}, {-4, 39, 100, 0},  {0, 0, 100, 1},
    };
    for (const auto& [frame, sectionLast, total, elapsed] : cases) {
        SCOPED_TRACE(testing::Message() << frame << " section end " << sectionLast << " of " << total);
        EXPECT_EQ(Playhead::elapsedFrames(frame, sectionLast, total), elapsed);
    }
}

TEST(PlayheadFrameNearestSeconds, RoundsHalvesUpAndClampsToTheClip) {
    // 3.99 s at 25 fps is 99.75, which rounds to 100 and is clamped to 99. An infinite time gives
    // 0, not the last frame, and an infinite rate gives the same result as a rate of 1.
    const std::vector<std::tuple<double, double, std::int64_t, std::int64_t>> cases = {
        // seconds, fps, total, frame
        {1.5, 0.5, 10, 2},  // fps below 1 counts as 1; 1.5 rounds away from zero
        {2.5, 1, 10, 3},    // never banker's rounding
        {kInfinity, 25, 100, 0}, {-kInfinity, 25, 100, 0}, {std::nan(""), 25, 100, 0},
        {1e20, 25, 100, 99},     {-3, 25, 100, 0},         {1, 25, 0, 0},
        {1, 25, 1, 0},           {3.99, 25, 100, 99},      {1, kInfinity, 100, 1},
    };
    for (const auto& [seconds, fps, total, frame] : cases) {
        SCOPED_TRACE(testing::Message() << seconds << " s @" << fps << " of " << total);
        EXPECT_EQ(Playhead::frameNearestSeconds(seconds, fps, total), frame);
    }
}

TEST(PlayheadFrameAtPercent, SpansTheWholeClip) {
    // The percentage is taken of the last index, not the total: 50 % of 101 frames is half of 100,
    // and 25 % of 3 is half a frame, giving 1.
    const std::vector<std::tuple<double, std::int64_t, std::int64_t>> cases = {
        {150, 101, 100}, {100, 101, 100},     {50, 0, 0},
        {50, 101, 50},   {25, 3, 1},  // half a frame rounds up
        {-20, 101, 0},   {kInfinity, 101, 0}, {std::nan(""), 101, 0},
        {99.999, 1, 0},
    };
    for (const auto& [percent, total, frame] : cases) {
        SCOPED_TRACE(testing::Message() << percent << " % of " << total);
        EXPECT_EQ(Playhead::frameAtPercent(percent, total), frame);
    }
}

}  // namespace
}  // namespace orvelo
