// The state poll's interval statistics.

#include <gtest/gtest.h>

#include "player/PollDiagnostics.h"

namespace orvelo {
namespace {

constexpr std::uint64_t kUptimeNanosPerMs = 1'000'000;

TEST(PollDiagnostics, OneLinePer120IntervalsWithTheirStatistics) {
    PollDiagnostics diag;
    std::uint64_t now = 5'000 * kUptimeNanosPerMs;
    EXPECT_FALSE(diag.notePoll(now));  // the first poll has no interval yet
    std::optional<std::string> line;
    // 114 intervals of 16 ms, then 6 of 30 ms: p95 is index 114, the first late one.
    for (int i = 0; i < 120; ++i) {
        now += (i < 114 ? 16 : 30) * kUptimeNanosPerMs;
        line = diag.notePoll(now);
        if (i < 119) {
            ASSERT_FALSE(line) << i;
        }
    }
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "n=120 mean=16.7ms median=16.0 p95=30.0 max=30.0  >25ms=6/120");
}

TEST(PollDiagnostics, StartsOverAfterEachLine) {
    PollDiagnostics diag;
    std::uint64_t now = kUptimeNanosPerMs;
    diag.notePoll(now);
    int lines = 0;
    for (int i = 0; i < 360; ++i) {
        now += 20 * kUptimeNanosPerMs;
        if (const auto line = diag.notePoll(now)) {
            ++lines;
            EXPECT_EQ(*line, "n=120 mean=20.0ms median=20.0 p95=20.0 max=20.0  >25ms=0/120");
        }
    }
    EXPECT_EQ(lines, 3);
}

}  // namespace
}  // namespace orvelo
