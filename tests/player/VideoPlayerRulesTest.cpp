// The player's arithmetic: quantised start gates, the seek-by-time frame, output formats.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/VideoPlayerRules.h"

namespace orvelo {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// 12:00:00.000 on some day, in wall-clock nanoseconds since 1970.
constexpr std::int64_t kNoon = 1'765'540'800'000 * kNsPerMs;
// An arbitrary reading of the monotonic clock taken together with the wall clock.
constexpr std::int64_t kNow = 987'654'321'000;

// The wall clock decides where the grid lies, but the expected distance is counted from the
// monotonic reading, the clock the gate is given in.
struct GateCase {
    const char* name;
    std::int64_t wallNs;
    int gridMs;
    int minLeadMs;
    std::int64_t expectedAheadNs;
};

TEST(QuantizedGate, LandsOnTheNextGridBoundaryAtLeastTheLeadAhead) {
    // The lead is added first, then the time is rounded up to the grid. At 950 ms, 950 + 100 =
    // 1050 rounds up to 1500, which is 550 ms ahead; at 400 ms, 500 is already a boundary and is
    // taken.
    const GateCase cases[] = {
        {"50 ms before a boundary takes the one after", kNoon + 950 * kNsPerMs, 500, 100, 550 * kNsPerMs},
        {"exactly the lead before a boundary takes it", kNoon + 400 * kNsPerMs, 500, 100, 100 * kNsPerMs},
        {"on a boundary goes one grid on", kNoon, 500, 100, 500 * kNsPerMs},
        {"just past a boundary", kNoon + 1, 500, 100, 500 * kNsPerMs - 1},
        {"no grid waits only the lead", kNoon + 123, 0, 100, 100 * kNsPerMs},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quantizedGateNs(c.wallNs, kNow, c.gridMs, c.minLeadMs), kNow + c.expectedAheadNs);
    }
}

TEST(QuantizedGate, AlwaysBetweenTheLeadAndLeadPlusGridAhead) {
    // Walks two grid periods in steps that are not whole milliseconds. The upper bound is
    // exclusive: at 400 ms the gate is 100 ms ahead, and one nanosecond later it is 600 ms less
    // that nanosecond.
    for (std::int64_t offset = 0; offset < 1000 * kNsPerMs; offset += 7 * kNsPerMs + 13) {
        const std::int64_t ahead = quantizedGateNs(kNoon + offset, kNow, 500, 100) - kNow;
        EXPECT_GE(ahead, 100 * kNsPerMs);
        EXPECT_LT(ahead, 600 * kNsPerMs);
    }
}

// The sum is seconds × rate + 0.5 / rate, cut down to a whole frame. For 0.999 s at 25 that is
// 24.975 + 0.02, so frame 24; adding half a frame instead would give 25.475 and frame 25.
TEST(SeekFrame, AddsHalfAFrameDurationNotHalfAFrame) {
    struct Case {
        double seconds;
        double frameRate;
        std::int64_t frame;
    };
    const Case cases[] = {
        {1.0, 25, 25},                                         // 25.02
        {0.999, 25, 24},                                       // 24.995
        {3.7, 0, 4},                                           // rate below 1 counts as 1: 3.7 + 0.5
        {3.7, -5, 4},    {0.0, 29.97, 0}, {10.0, 59.94, 599},  // 599.4 + 0.0083
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.frameRate);
        EXPECT_EQ(frameForSeekTime(c.seconds, c.frameRate), c.frame);
    }
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so these must be
// caught before the cast: NaN becomes 0 and the rest stop at the nearest limit.
TEST(SeekFrame, TimesWithoutAFiniteFrameAreHeld) {
    EXPECT_EQ(frameForSeekTime(std::nan(""), 25), 0);
    EXPECT_EQ(frameForSeekTime(std::numeric_limits<double>::infinity(), 25), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(frameForSeekTime(1e300, 25), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(frameForSeekTime(-1e300, 25), std::numeric_limits<std::int64_t>::min());
}

// The digits in a name are not enough for the rate: 2398 stands for 23.976, not 23.98.
TEST(OutputFormat, RasterFromTheNameAndRateFromThePlaceInTheTable) {
    struct Case {
        AJAOutputFormat format;
        int width;
        int height;
        double fps;
    };
    const Case cases[] = {
        {AJAOutputFormat::hd1080p2398, 1920, 1080, 23.976}, {AJAOutputFormat::hd1080p2997, 1920, 1080, 29.97},
        {AJAOutputFormat::hd1080p60, 1920, 1080, 60},       {AJAOutputFormat::uhd2160p24, 3840, 2160, 24},
        {AJAOutputFormat::uhd2160p50, 3840, 2160, 50},      {AJAOutputFormat::uhd4320p25, 7680, 4320, 25},
        {AJAOutputFormat::uhd4320p5994, 7680, 4320, 59.94}, {AJAOutputFormat::uhd4320p30, 7680, 4320, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.format).toStdString());
        const OutputFormatSpec spec = outputFormatSpec(c.format);
        EXPECT_EQ(spec.width, c.width);
        EXPECT_EQ(spec.height, c.height);
        EXPECT_EQ(spec.fps, c.fps);  // the decimal value itself, not 24000/1001
    }
}

TEST(OutputFormat, EveryFormatHasARate) {
    // The slowest rate is 23.976, so a format left with a rate of 0 fails here.
    for (AJAOutputFormat format : allCases<AJAOutputFormat>()) EXPECT_GT(outputFormatSpec(format).fps, 23.0);
}

TEST(OutputKind, NamesTheThreeDeviceKindsAndNoneForTheRest) {
    EXPECT_EQ(outputKindName(1), "aja");
    EXPECT_EQ(outputKindName(2), "bmd");
    EXPECT_EQ(outputKindName(3), "display");
    // Numbers on both sides of the known range give a name too, so callers need no check of their
    // own.
    for (int kind : {0, 4, -1}) EXPECT_EQ(outputKindName(kind), "none");
}

// Values beyond the range stop at its ends instead of wrapping: the low 32 bits of 2^40 are all
// zero, so a plain narrowing would turn it into 0.
TEST(EngineInt32, HoldsValuesWithinTheRange) {
    EXPECT_EQ(toEngineInt32(16), 16);
    EXPECT_EQ(toEngineInt32(std::int64_t(1) << 40), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toEngineInt32(-(std::int64_t(1) << 40)), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace orvelo
