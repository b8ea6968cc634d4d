/*
 * Checks the clock and scheduler that code reaches through appClock() and appScheduler(). A
 * ManualTime replaces both while it lives and runs tasks only when advanced; without one, tasks
 * fire from the running event loop.
 */
#include "core/AppTime.h"

#include "ManualTime.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>

#include <string>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

TEST(ManualTime, RunsDueTasksInTimeOrderIncludingTasksTheyAdd) {
    test::ManualTime time;
    std::string order;
    appScheduler().schedule(400ms, [&] { order += "b"; });
    appScheduler().schedule(100ms, [&] {
        order += "a";
        appScheduler().schedule(100ms, [&] { order += "n"; });  // due at 200 ms
    });
    const auto cancelled = appScheduler().schedule(300ms, [&] { order += "x"; });
    appScheduler().cancel(cancelled);

    const auto start = appClock().now();
    // At 399 ms the task due at 100 ms has run, and so has the one it added, due at 100 + 100 =
    // 200 ms. The task due at 400 ms waits for the last millisecond.
    time.advance(399ms);
    EXPECT_EQ(order, "an");
    time.advance(1ms);
    EXPECT_EQ(order, "anb");
    EXPECT_EQ(appClock().now() - start, 400ms);
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST(ManualTime, OverrideEndsWithItsLifetime) {
    const Clock* real = &appClock();
    {
        test::ManualTime time;
        EXPECT_EQ(&appClock(), static_cast<Clock*>(&time));
    }
    EXPECT_EQ(&appClock(), real);
}

TEST(MainLoopScheduler, FiresOnTheMainLoopAndHonoursCancel) {
    int fired = 0;
    bool cancelledFired = false;
    appScheduler().schedule(20ms, [&] { ++fired; });
    const auto id = appScheduler().schedule(10ms, [&] { cancelledFired = true; });
    appScheduler().cancel(id);
    appScheduler().cancel(id + 1000);  // unknown ids are ignored

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 2000));
    // The stopwatch starts after the task was scheduled and timers are not exact, so 15 ms is
    // accepted for a 20 ms delay.
    EXPECT_GE(elapsed.elapsed(), 15);
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(cancelledFired);
}

}  // namespace
}  // namespace orvelo
