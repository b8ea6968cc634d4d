// The polls' timer: keeps a period that is not a whole number of milliseconds on average.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <vector>

#include "JudgeWhileMachineKeepsTime.h"
#include "Patience.h"
#include "player/PollTimer.h"

namespace orvelo {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

TEST(PollTimer, TicksSixtyTimesASecondOnAverage) {
    constexpr nanoseconds kPeriod(1'000'000'000 / 60);
    constexpr int kTicks = 60;
    // Each tick falls in its own period of the grid from the start, so that the sixtieth
    // comes a second after it: a 16 ms timer would be 40 ms early by then, a 17 ms one 20 ms
    // late. Judged where the machine held the main thread back less than half a period,
    // for a longer stall makes a tick late (and the timer rightly skip it).
    test::judgeWhileMachineKeepsTime(kPeriod / 2, [&](const test::SchedulingJitterProbe&) {
        std::vector<steady_clock::time_point> ticks;
        QEventLoop loop;
        PollTimer timer(kPeriod, [&] {
            ticks.push_back(steady_clock::now());
            if (ticks.size() == kTicks) loop.quit();
        });
        QTimer::singleShot(test::kPatience, &loop, &QEventLoop::quit);
        const steady_clock::time_point beforeStart = steady_clock::now();
        timer.start();
        const steady_clock::time_point afterStart = steady_clock::now();
        loop.exec();
        timer.stop();
        ASSERT_EQ(ticks.size(), size_t(kTicks));
        for (int tick = 1; tick <= kTicks; ++tick) {
            const steady_clock::time_point at = ticks[size_t(tick - 1)];
            EXPECT_GE(at - beforeStart, tick * kPeriod) << "tick " << tick << " came before its time";
            EXPECT_LT(at - afterStart, (tick + 1) * kPeriod) << "tick " << tick << " came after the next one's time";
        }
    });
}

TEST(PollTimer, ATickThatStopsTheTimerIsTheLast) {
    constexpr auto kPeriod = std::chrono::milliseconds(5);
    int ticks = 0;
    PollTimer* self = nullptr;
    PollTimer timer(kPeriod, [&] {
        if (++ticks == 3) self->stop();
    });
    self = &timer;
    timer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 3; }, test::kPatienceMs));
    EXPECT_FALSE(timer.isActive());
    // Several periods on, no tick has followed.
    QTest::qWait(int(4 * kPeriod.count()));
    EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace orvelo
