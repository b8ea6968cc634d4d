// From echo times to the published estimate: the echo filter, the burst's best echo,
// smoothing, skew, health and the kept samples.
#include "core/SaturatingMath.h"
#include "sync/clock/ClockEstimate.h"
#include "sync/clock/ClockSample.h"

#include "ClockTestPackets.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
using test::kSecond;

// The four times in the order they are taken: t1 as the Backup sends, t2 and t3 as the Primary
// receives and replies, t4 as the Backup hears the echo. An empty sample means the echo is
// refused.
struct EchoCase {
    const char* name;
    std::int64_t t1, t2, t3, t4;
    std::optional<ClockSample> sample;
};

// The rtt is (t4 − t1) − (t3 − t2) and the offset is ((t2 − t1) + (t3 − t4)) / 2. In the first
// case that is 4.1 − 0.1 = 4 ms and (7 + 3) / 2 = 5 ms. In the last case the rtt is a harmless 0,
// but the offset adds kMax to kMax, so each step needs its own overflow check.
TEST(ClockSample, EchoTimesGiveRttAndOffsetOrNothing) {
    const EchoCase cases[] = {
        {"Primary 5 ms ahead, 2 ms each way", 0, 7'000'000, 7'100'000, 4'100'000, ClockSample{4'000'000, 5'000'000}},
        {"Primary behind", 1'000'000, 500'000, 600'000, 3'100'000, ClockSample{2'000'000, -1'500'000}},
        {"offset truncated toward zero", 0, 0, 0, 3, ClockSample{3, -1}},
        {"rtt of 49,999,999 ns", 0, 0, 0, 49'999'999, ClockSample{49'999'999, -24'999'999}},
        {"rtt of exactly 50 ms", 0, 0, 0, 50'000'000, std::nullopt},
        {"negative rtt", 0, 0, 10, 5, std::nullopt},
        {"t4 − t1 overflows", kMin, 0, 0, kMax, std::nullopt},
        {"t3 − t2 overflows", 0, kMin, kMax, 1, std::nullopt},
        {"t2 − t1 overflows", kMin, kMax, kMax, kMin + 1, std::nullopt},
        {"the offset's sum overflows", 0, kMax, kMax, 0, std::nullopt},
    };
    for (const EchoCase& c : cases) {
        EXPECT_EQ(clockSample(c.t1, c.t2, c.t3, c.t4), c.sample) << c.name;
    }
}

// Only a strictly lower rtt replaces the best, so of the two 2 ms echoes the one with offset 20
// stays.
TEST(ClockSample, TheBurstKeepsItsFastestEchoAndTheFirstOfATie) {
    BurstBest best;
    EXPECT_FALSE(best.best());
    best.offer({3'000'000, 10});
    best.offer({2'000'000, 20});
    best.offer({2'000'000, 30});
    best.offer({4'000'000, 40});
    EXPECT_EQ(best.best(), (ClockSample{2'000'000, 20}));
    best.clear();
    EXPECT_FALSE(best.best());
}

TEST(ClockEstimate, TheFirstFoldTakesTheOffsetAndHealthNeedsTwoFastSamples) {
    ClockEstimate estimate;
    ClockReadings first = estimate.fold(kSecond, {1'000'000, 12'345'678});
    EXPECT_EQ(first.offsetNs, 12'345'678);
    EXPECT_EQ(estimate.appliedOffset(), 12'345'678.0);
    EXPECT_FALSE(first.healthy) << "one sample, even with a 1 ms rtt";
    EXPECT_EQ(first.sampleCount, 1);
    EXPECT_EQ(first.rttNs, 1'000'000);

    const ClockReadings slow = estimate.fold(2 * kSecond, {10'000'000, 12'345'678});
    EXPECT_FALSE(slow.healthy) << "a 10 ms rtt";
    EXPECT_EQ(slow.offsetNs, 12'345'678) << "not healthy before: taken, not smoothed";

    // The rtt limit is strict: 9,999,999 ns passes where 10,000,000 did not. Smoothing depends on
    // health before the fold, so 12,000,000 is taken whole; smoothed, it would have been about
    // 12,293,826.
    const ClockReadings fast = estimate.fold(3 * kSecond, {9'999'999, 12'000'000});
    EXPECT_TRUE(fast.healthy);
    EXPECT_EQ(fast.offsetNs, 12'000'000);
}

TEST(ClockEstimate, WhileHealthyAFoldMovesFifteenPercentTowardsTheBurst) {
    ClockEstimate estimate;
    estimate.fold(kSecond, {1'000'000, 1'000'000});
    estimate.fold(2 * kSecond, {1'000'000, 1'000'000});
    ASSERT_TRUE(estimate.healthy());
    // 1,000,000 + 0.15 × 1,000,000 = 1,150,000. The next fold gives 1,150,000 − 0.15 × 1,150,001 =
    // 977,499.85; the applied offset keeps the fraction and only the whole one is cut.
    const ClockReadings moved = estimate.fold(3 * kSecond, {1'000'000, 2'000'000});
    EXPECT_DOUBLE_EQ(estimate.appliedOffset(), 1'150'000.0);
    EXPECT_EQ(moved.offsetNs, 1'150'000);
    estimate.fold(4 * kSecond, {1'000'000, -1});
    EXPECT_EQ(estimate.wholeOffset(), 977'499) << "truncated toward zero from 977,499.85";
}

TEST(ClockEstimate, SkewIsTheSlopeOnceFourSamplesExist) {
    ClockEstimate estimate;
    ClockReadings readings;
    for (int i = 0; i < 3; ++i) readings = estimate.fold((i + 5) * kSecond, {1'000'000, i * 1'000'000});
    EXPECT_EQ(readings.skewPPM, 0.0) << "3 samples";
    // The offsets rise 1 ms each second, which is 1000 ppm. The exact slope shows that the samples
    // hold the bursts' own offsets, since smoothed ones would lag behind the line.
    readings = estimate.fold(8 * kSecond, {1'000'000, 3'000'000});
    EXPECT_NEAR(readings.skewPPM, 1000.0, 1e-9);
    EXPECT_EQ(ClockEstimate::skewPPM({{5, 1}, {5, 2}, {5, 3}, {5, 4}}), 0.0) << "one instant: zero denominator";
}

TEST(ClockEstimate, TheThirtyFirstFoldDropsTheOldestSample) {
    ClockEstimate estimate;
    ClockReadings readings;
    // Only the first fold lies off the line, at 50 ms. Were it still among the samples, the slope
    // would not be 0.
    for (int i = 0; i < 31; ++i) readings = estimate.fold(i * kSecond, {1'000'000, i == 0 ? 50'000'000 : 0});
    EXPECT_EQ(readings.sampleCount, 30);
    EXPECT_EQ(readings.skewPPM, 0.0) << "the one sample off the line was the oldest";
}

TEST(ClockEstimate, AfterAWakeHealthWaitsForTwoNewSamplesAndTheOffsetIsTakenAfresh) {
    ClockEstimate estimate;
    estimate.fold(kSecond, {1'000'000, 1'000'000});
    estimate.fold(2 * kSecond, {1'000'000, 1'000'000});
    estimate.forgetSamples();
    EXPECT_FALSE(estimate.healthy());
    EXPECT_EQ(estimate.wholeOffset(), 1'000'000) << "kept until the next fold";
    // Smoothed, this would give 1,000,000 + 0.15 × 8,000,000 = 2,200,000. Forgetting the samples
    // also ends the healthy state, so the new offset is taken whole.
    const ClockReadings first = estimate.fold(3 * kSecond, {1'000'000, 9'000'000});
    EXPECT_FALSE(first.healthy);
    EXPECT_EQ(first.offsetNs, 9'000'000);
    EXPECT_EQ(first.sampleCount, 1);
    EXPECT_TRUE(estimate.fold(4 * kSecond, {1'000'000, 9'000'000}).healthy);
    estimate.reset();
    EXPECT_EQ(estimate.appliedOffset(), 0.0);
    EXPECT_EQ(estimate.sampleCount(), 0);
}

TEST(ClockEstimate, AnAbsurdOffsetPinsAtTheLimits) {
    ClockEstimate estimate;
    // As a double, kMax rounds up to 2^63, which no longer fits the integer, so the way back must
    // pin.
    EXPECT_EQ(estimate.fold(kSecond, {0, kMax}).offsetNs, kMax);
    EXPECT_EQ(estimate.fold(kMax, {0, kMin}).offsetNs, kMin);
    // The conversions pin too, rather than wrap.
    EXPECT_EQ(saturating::add(kMax - 5, 10), kMax);
    EXPECT_EQ(saturating::sub(kMin + 5, 10), kMin);
    EXPECT_EQ(saturating::sub(5, kMin), kMax);
    EXPECT_EQ(saturating::truncated(1e300), kMax);
    EXPECT_EQ(saturating::truncated(-1e300), kMin);
    EXPECT_EQ(saturating::truncated(std::nan("")), 0);
    EXPECT_EQ(saturating::truncated(-2.9), -2);
}

}  // namespace
}  // namespace orvelo
