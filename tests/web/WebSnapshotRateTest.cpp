/*
 * Pins the arithmetic that paces and sizes web snapshots: the loop's rate, the switch to half rate
 * and back, the running average of the cost and the width of the picture. The functions are called
 * without an object and take their state as arguments, so the caller carries the average and the
 * half-rate flag from one call to the next. The expected numbers fix the limits and thresholds, so
 * changing one of those means changing its cases here.
 */
#include "web/WebSnapshotRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvelo {
namespace {

TEST(WebSnapshotRate, FollowsTheOutputBetweenOneAndThirtyPerSecond) {
    struct Case {
        double outputRate;
        bool halfRate;
        double rate;
        double interval;
    };
    // Half rate doubles the interval, but the wait is capped at 1 s: at 1.5 per second, 2 / 1.5 =
    // 1.33 s becomes 1. Zero, negative and NaN outputs must all end at the lowest rate, so that
    // the interval stays finite.
    const std::vector<Case> cases{
        {60, false, 30, 1.0 / 30},
        {59.94, false, 30, 1.0 / 30},
        {29.97, false, 29.97, 1.0 / 29.97},
        {25, false, 25, 0.04},
        {25, true, 25, 0.08},
        {60, true, 30, 1.0 / 15},
        {0.5, false, 1, 1},
        {0, false, 1, 1},
        {-24, false, 1, 1},
        {1, true, 1, 1},  // half of 1 per second still waits only 1 s
        {1.5, true, 1.5, 1},
        {std::numeric_limits<double>::infinity(), false, 30, 1.0 / 30},
        {std::numeric_limits<double>::quiet_NaN(), false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << c.outputRate << (c.halfRate ? " at half rate" : ""));
        // The limited rate, not the raw output rate, goes into the interval: 60 becomes 30, which
        // at half rate gives 1/15 s.
        const double rate = WebSnapshotRate::loopRate(c.outputRate);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_DOUBLE_EQ(WebSnapshotRate::snapshotInterval(rate, c.halfRate), c.interval);
    }
}

TEST(WebSnapshotRate, HalvesAboveThreeQuartersOfTheIntervalAndRecoversBelowAThird) {
    // At 30 per second the interval is 33.3 ms: half rate above 25 ms, full below about 11.7 ms.
    struct Case {
        const char* shows;
        bool halfRate;
        double costMs;
        bool expected;
    };
    // Between the two thresholds the present state is kept, so 20 ms leaves either state alone and
    // a cost hovering near one limit does not flip the rate back and forth.
    const std::vector<Case> cases{
        {"full rate stays just below the threshold", false, 24.99, false},
        {"full rate halves just above it", false, 25.01, true},
        {"full rate stays with a middling cost", false, 20.0, false},
        {"half rate stays with a middling cost", true, 20.0, true},
        {"half rate stays just above the recovery threshold", true, 11.67, true},
        {"half rate recovers just below it", true, 11.66, false},
        {"half rate stays while the cost is still high", true, 40.0, true},
        {"nothing measured yet keeps full rate", false, 0.0, false},
        {"nothing measured keeps half rate off", true, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(WebSnapshotRate::halfRateAfter(c.halfRate, c.costMs, 30), c.expected);
    }
    // The thresholds scale with the interval. Recovery lies at 0.35 of it, 14 ms of 40; an exact
    // third, 13.3 ms, would not let 13.99 recover.
    EXPECT_TRUE(WebSnapshotRate::halfRateAfter(false, 30.01, 25)) << "interval 40 ms: above 30 ms halves";
    EXPECT_FALSE(WebSnapshotRate::halfRateAfter(false, 29.99, 25));
    EXPECT_FALSE(WebSnapshotRate::halfRateAfter(true, 13.99, 25)) << "interval 40 ms: below 14 ms recovers";
}

TEST(WebSnapshotRate, TakesTheFirstMeasurementAsItIsAndSmoothsLaterOnes) {
    // Zero stands for no measurement yet, so the first value replaces it instead of being averaged
    // with it.
    double average = 0;
    average = WebSnapshotRate::smoothedMs(average, 12.0);
    EXPECT_DOUBLE_EQ(average, 12.0);
    // A new value weighs one tenth: 0.9 * 12 + 0.1 * 22 = 13, then 0.9 * 13 + 0.1 * 3 = 12.
    average = WebSnapshotRate::smoothedMs(average, 22.0);
    EXPECT_DOUBLE_EQ(average, 13.0);
    average = WebSnapshotRate::smoothedMs(average, 3.0);
    EXPECT_DOUBLE_EQ(average, 12.0);
    // A long run of one value converges on it.
    for (int i = 0; i < 200; ++i) average = WebSnapshotRate::smoothedMs(average, 40.0);
    EXPECT_NEAR(average, 40.0, 1e-6);
}

TEST(WebSnapshotRate, CountsFramesPerSecondOverTheFiveSecondWindow) {
    EXPECT_DOUBLE_EQ(WebSnapshotRate::windowFps(150), 30.0);
    EXPECT_DOUBLE_EQ(WebSnapshotRate::windowFps(1), 0.2);
    EXPECT_DOUBLE_EQ(WebSnapshotRate::windowFps(0), 0.0);
}

TEST(WebSnapshotRate, AsksForASixteenByNinePictureNoWiderThanTheRaster) {
    struct Case {
        int width;
        int height;
        double backingScale;
        int pixels;
        double points;
    };
    // The width is the smaller of the raster's width and 16/9 of its height: 576 lines would give
    // 1024, so 720 wins.
    const std::vector<Case> cases{
        {1920, 1080, 1.0, 1920, 1920}, {1920, 1080, 2.0, 1920, 960},
        {3840, 2160, 2.0, 3840, 1920}, {1280, 720, 1.0, 1280, 1280},
        {720, 576, 1.0, 720, 720},                            // 4:3 raster: 1024 would be wider than it
        {2048, 1080, 1.0, 1920, 1920},                        // DCI 2K: the 16:9 width of its height
        {1000, 9, 1.0, 16, 16},        {1000, 1, 1.0, 2, 2},  // 1.78 rounds to 2
        {1000, 81, 1.0, 144, 144},     {1000, 0, 1.0, 0, 0},
        {1920, 1080, 0.5, 1920, 1920},  // below 1 pixel per point counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.backingScale);
        EXPECT_EQ(WebSnapshotRate::snapshotPixelWidth(c.width, c.height), c.pixels);
        // Points are the pixel width divided by the backing scale: 3840 pixels at scale 2 make
        // 1920 points.
        EXPECT_DOUBLE_EQ(WebSnapshotRate::snapshotPointWidth(c.width, c.height, c.backingScale), c.points);
    }
}

}  // namespace
}  // namespace orvelo
