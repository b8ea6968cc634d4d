// Software pacing before a device has a frame clock: the slots it gives on a clock the
// test moves, and on the real steady clock.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ManualSteadyClock.h"
#include "engine/output/FallbackPacer.h"

namespace orvelo::engine {
namespace {

using test::ManualSteadyClock;

TEST(FallbackPacer, KeepsItsGridAndReanchorsAfterMoreThanOneIntervalLate) {
    struct Case {
        const char* name;
        double fps;
        // Time spent between calls, before each call after the first.
        std::vector<int64_t> busyNs;
        // What each call after the first slept.
        std::vector<int64_t> slept;
    };
    const Case cases[] = {
        {"30 fps, nothing else to do", 30.0, {0, 0, 0}, {33'333'333, 33'333'333, 33'333'333}},
        {"no rate yet counts as 30", 0.0, {0, 0}, {33'333'333, 33'333'333}},
        {"25 fps, part of each interval busy", 25.0, {10'000'000, 30'000'000}, {30'000'000, 10'000'000}},
        // Half an interval late: no sleep, and the next slot stays on the old grid.
        {"late within one interval keeps the grid", 25.0, {60'000'000, 0}, {0, 20'000'000}},
        // More than one interval late: no sleep, a new grid one interval from now.
        {"late by more than one interval re-anchors", 25.0, {90'000'000, 0}, {0, 40'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualSteadyClock clock;
        FallbackPacer pacer;
        pacer.pace(c.fps, clock);
        EXPECT_TRUE(clock.sleeps().empty()) << "the first call returns at once";
        std::vector<int64_t> slept;
        for (int64_t busy : c.busyNs) {
            clock.advance(busy);
            const size_t before = clock.sleeps().size();
            pacer.pace(c.fps, clock);
            slept.push_back(clock.sleeps().size() > before ? clock.sleeps().back() : 0);
        }
        EXPECT_EQ(slept, c.slept);
    }
}

TEST(FallbackPacer, SpacesFramesOnTheRealClock) {
    FallbackPacer pacer;
    pacer.pace(50.0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) pacer.pace(50.0);
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsedMs, 195.0);
    EXPECT_LT(elapsedMs, 400.0);
}

}  // namespace
}  // namespace orvelo::engine
