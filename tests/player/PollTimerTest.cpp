// The polls' timer: keeps a period that is not a whole number of milliseconds on average.

#include <gtest/gtest.h>

#include <QTest>

#include "player/PollTimer.h"

namespace orvelo {
namespace {

using std::chrono::nanoseconds;

TEST(PollTimer, TicksSixtyTimesASecondOnAverage) {
    int ticks = 0;
    PollTimer timer(nanoseconds(1'000'000'000 / 60), [&] { ++ticks; });
    timer.start();
    QTest::qWait(1000);
    timer.stop();
    // A 16 ms timer would tick 62 or 63 times. A busy machine may skip ticks, but never
    // adds any.
    EXPECT_GE(ticks, 40);
    EXPECT_LE(ticks, 61);
}

TEST(PollTimer, ATickThatStopsTheTimerIsTheLast) {
    int ticks = 0;
    PollTimer* self = nullptr;
    PollTimer timer(std::chrono::milliseconds(5), [&] {
        if (++ticks == 3) self->stop();
    });
    self = &timer;
    timer.start();
    QTest::qWait(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());
}

}  // namespace
}  // namespace orvelo
