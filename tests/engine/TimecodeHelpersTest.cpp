/*
 * Checks the C functions that turn frame counts and seconds into hours, minutes, seconds and
 * frames, and back to seconds. Tables pin drop-frame numbering, rounding and the handling of
 * out-of-range or non-finite input, and a final sweep sends frame counts through all three
 * functions and back. Two small wrappers collect the four output pointers into one comparable
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/player_api.h"

namespace {

struct Timecode {
    // No expected value here contains -1, so a field the function leaves unwritten shows up as a
    // mismatch.
    int32_t hours = -1;
    int32_t minutes = -1;
    int32_t seconds = -1;
    int32_t frames = -1;
    bool operator==(const Timecode&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Timecode& t) {
    return stream << t.hours << ":" << t.minutes << ":" << t.seconds << ":" << t.frames;
}

Timecode frameToTimecode(int64_t frame, bool dropFrame, double fps) {
    Timecode t;
    frame_to_timecode(frame, dropFrame, &t.hours, &t.minutes, &t.seconds, &t.frames, fps);
    return t;
}

Timecode secondsToTimecode(double seconds, double fps) {
    Timecode t;
    seconds_to_timecode(seconds, fps, &t.hours, &t.minutes, &t.seconds, &t.frames);
    return t;
}

TEST(FrameToTimecode, CountsWholeAndDropFrameRates) {
    struct Case {
        int64_t frame;
        bool dropFrame;
        double fps;
        Timecode expected;
    };
    // Ten minutes at 30 labels a second would be 18000 frames; skipping two labels in nine of the
    // ten minutes gives 17982. The last row takes its expectation from the same function at a
    // trillion frames, so it shows that the largest count gives the same result as that one, not
    // what the digits are.
    const Case cases[] = {
        {1800, true, 29.97, {0, 1, 0, 2}},    // the first minute skips frames 0 and 1
        {17982, true, 29.97, {0, 10, 0, 0}},  // every tenth minute skips none
        {1799, true, 29.97, {0, 0, 59, 29}},
        {3600, true, 59.94, {0, 1, 0, 4}},
        {90000, false, 25, {1, 0, 0, 0}},
        {1800, false, 29.97, {0, 1, 0, 0}},
        {1440, true, 23.976, {0, 1, 0, 0}},  // 23.976 is never drop-frame
        {1440, false, 24, {0, 1, 0, 0}},
        {-5, true, 29.97, {0, 0, 0, 0}},
        {25 * 3600 * 30, false, 25, {30, 0, 0, 0}},  // hours do not wrap at 24
        {10, false, std::nan(""), {0, 0, 0, 0}},
        {std::numeric_limits<int64_t>::max(), true, 29.97, frameToTimecode(1'000'000'000'000, true, 29.97)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameToTimecode(c.frame, c.dropFrame, c.fps), c.expected)
            << c.frame << (c.dropFrame ? " DF @ " : " @ ") << c.fps;
    // There is no result to compare; the call passes by returning with all four outputs null.
    frame_to_timecode(100, true, nullptr, nullptr, nullptr, nullptr, 29.97);
}

TEST(TimecodeToSeconds, CountsFramesAtTheMappedRate) {
    struct Case {
        Timecode timecode;
        double fps;
        double frames;  // the expected count, divided by fps below
    };
    const Case cases[] = {
        {{0, 1, 0, 2}, 29.97, 1800},   {{0, 10, 0, 0}, 29.97, 17982},
        {{1, 0, 0, 0}, 29.97, 107892}, {{0, 1, 0, 4}, 59.94, 3600},
        {{1, 0, 0, 0}, 25, 90000},     {{0, 1, 0, 0}, 23.976, 1440},  // whole-rate counting, no frames dropped
        {{0, 1, 0, 0}, 30, 1800},      {{0, 0, 1, 0}, 50, 50},
    };
    for (const Case& c : cases) {
        const Timecode& t = c.timecode;
        EXPECT_DOUBLE_EQ(timecode_to_seconds(t.hours, t.minutes, t.seconds, t.frames, c.fps), c.frames / c.fps)
            << t << " @ " << c.fps;
    }
    for (const double fps : {0.0, -25.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(timecode_to_seconds(1, 0, 0, 0, fps), 0.0) << fps;
}

TEST(SecondsToTimecode, RoundsToTheNearestFrame) {
    struct Case {
        double seconds;
        double fps;
        Timecode expected;
    };
    // In the 1e300 row, a trillion frames at 25 is 40,000,000,000 seconds, or 11111111 hours with
    // 400 seconds left, which is 6:40.
    const Case cases[] = {
        {1800 / 29.97, 29.97, {0, 1, 0, 2}},
        {3600, 25, {1, 0, 0, 0}},
        {0.999, 25, {0, 0, 1, 0}},  // 24.975 frames round up
        {1440 / 23.976, 23.976, {0, 1, 0, 0}},
        {-3, 25, {0, 0, 0, 0}},
        {std::nan(""), 25, {0, 0, 0, 0}},
        {10, 0, {0, 0, 0, 0}},
        {1e300, 25, {11111111, 6, 40, 0}},  // held at a trillion frames instead of overflowing
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsToTimecode(c.seconds, c.fps), c.expected) << c.seconds << " @ " << c.fps;
}

TEST(TimecodeHelpers, AgreeWithEachOtherAtEveryRate) {
    struct Rate {
        double fps;
        bool dropFrame;
    };
    // timecode_to_seconds takes no drop-frame flag and counts 29.97 and 59.94 as drop-frame, so
    // those rates must be paired with true here; non-drop labels would come back as other frame
    // counts.
    for (const Rate rate : {Rate{29.97, true}, Rate{59.94, true}, Rate{23.976, false}, Rate{25, false}, Rate{24, false},
                            Rate{30, false}, Rate{50, false}, Rate{60, false}}) {
        // 997 shares no factor with the whole rates, so the samples fall on changing frame numbers
        // instead of repeating a few.
        for (int64_t frame = 0; frame < 200'000; frame += 997) {
            const Timecode t = frameToTimecode(frame, rate.dropFrame, rate.fps);
            const double seconds = timecode_to_seconds(t.hours, t.minutes, t.seconds, t.frames, rate.fps);
            ASSERT_NEAR(seconds * rate.fps, double(frame), 1e-6) << frame << " @ " << rate.fps;
            ASSERT_EQ(secondsToTimecode(seconds, rate.fps), t) << frame << " @ " << rate.fps;
        }
    }
}

}  // namespace
