// The final approach and the scheduler's life: where the coarse wait ends, entries arriving
// while the thread holds one for its final approach, stop() dropping what is pending but not
// what is taken, and start() after stop() waiting for the old thread.

#include "SchedulerOnMainThread.h"

#include "Patience.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace orvelo {
namespace {

using test::msFromNow;
using test::SchedulerOnMainThread;

// A clock that stands still until the test moves it, and counts how often it is read.
struct StillClock {
    std::atomic<std::int64_t> nowNs{1'000'000'000};
    std::atomic<int> reads{0};
    SyncScheduler::ReadClock reader() {
        return [this] {
            ++reads;
            return nowNs.load();
        };
    }
};

struct MarginCase {
    const char* name;
    std::int64_t aheadNs;
    bool postedWhileTheClockStandsStill;
};

void PrintTo(const MarginCase& which, std::ostream* out) { *out << which.name; }

class SyncSchedulerMargin : public testing::TestWithParam<MarginCase> {};

// With the clock standing still, an entry within the final-approach margin is taken and
// posted (after waiting out the difference); one a nanosecond beyond it keeps the thread
// looking again until the clock moves that nanosecond.
TEST_P(SyncSchedulerMargin, TheCoarseWaitEndsFourMillisecondsBeforeTheDeadline) {
    const MarginCase& margin = GetParam();
    StillClock clock;
    // At normal priority: the thread that keeps looking spins while the clock stands still.
    SchedulerOnMainThread world(clock.reader(), SyncScheduler::ThreadPolicy::normal);
    world.scheduler.start();
    world.schedule(0, clock.nowNs + margin.aheadNs);

    if (margin.postedWhileTheClockStandsStill) {
        ASSERT_TRUE(world.waitForRuns(1));
    } else {
        ASSERT_TRUE(test::waitUntil([&] { return clock.reads > 3; }));
        EXPECT_EQ(world.posts, 0);
        clock.nowNs += 1;
        ASSERT_TRUE(world.waitForRuns(1));
    }
    EXPECT_TRUE(world.runs[0].onMainThread);
}

INSTANTIATE_TEST_SUITE_P(Distances, SyncSchedulerMargin,
                         testing::Values(MarginCase{"ExactlyFourMillisecondsAhead", 4'000'000, true},
                                         MarginCase{"ANanosecondMore", 4'000'001, false}),
                         [](const testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.name); });

// Each case holds the thread in the post of an entry it took for its final approach: it has
// let go of the lock, as it does for the final sleep.
class SyncSchedulerFinalApproach : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::waitUntil([] { return test::schedulerThreadCount() == 0; }));
        world.scheduler.start();
        world.gate.arm();
        world.schedule(0, msFromNow(20));
        ASSERT_TRUE(world.gate.waitUntilHolding());
    }

    SchedulerOnMainThread world;
};

TEST_F(SyncSchedulerFinalApproach, AnEarlierEntryArrivingMeanwhileRunsAfterTheEntryTaken) {
    world.schedule(1, msFromNow(-1000));
    world.gate.release();
    ASSERT_TRUE(world.waitForRuns(2));
    EXPECT_EQ(world.labelsInOrder(), (std::vector<int>{0, 1}));
}

TEST_F(SyncSchedulerFinalApproach, StopNeitherWaitsForItNorDropsTheEntryTaken) {
    auto stopped = std::async(std::launch::async, [this] { world.scheduler.stop(); });
    ASSERT_EQ(stopped.wait_for(test::kPatience), std::future_status::ready);
    world.gate.release();
    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_EQ(world.labelsInOrder(), std::vector<int>{0});
    EXPECT_GE(world.runs[0].ranAtNs, world.runs[0].deadlineNs);
}

TEST_F(SyncSchedulerFinalApproach, StopDropsThePendingEntriesAndLaterOnesRunAtOnce) {
    auto pendingAction = std::make_shared<int>(0);
    for (int label : {1, 2})
        world.scheduler.schedule(msFromNow(30), [this, label, pendingAction] { world.runs.push_back({label}); });
    world.scheduler.stop();
    // The scheduler holds the dropped actions no more: none of them can run.
    EXPECT_EQ(pendingAction.use_count(), 1);
    const std::int64_t farNs = msFromNow(60'000);
    world.schedule(3, farNs);
    world.gate.release();
    ASSERT_TRUE(world.waitForRuns(2));
    EXPECT_EQ(world.labelsInOrder(), (std::vector<int>{3, 0}));
    EXPECT_LT(world.runs[0].ranAtNs, farNs);
}

TEST_F(SyncSchedulerFinalApproach, StartAfterStopWaitsForTheOldThreadAndOneThreadServesOn) {
    world.scheduler.stop();
    std::atomic<bool> started{false};
    std::atomic<int> postsWhenStarted{-1};
    std::thread starter([&] {
        world.scheduler.start();
        postsWhenStarted = world.posts.load();
        started = true;
    });
    // However long this lasts, the old thread, held in its post, is the only one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(started);
    EXPECT_EQ(test::schedulerThreadCount(), 1);
    world.gate.release();
    starter.join();
    // start() returned only once the old thread had posted its entry, its last act.
    EXPECT_EQ(postsWhenStarted, 1);

    world.schedule(1, msFromNow(20));
    ASSERT_TRUE(world.waitForRuns(2));
    EXPECT_EQ(world.labelsInOrder(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(test::waitUntil([] { return test::schedulerThreadCount() == 1; }));
}

TEST(SyncSchedulerStart, TwiceMakesOneThread) {
    ASSERT_TRUE(test::waitUntil([] { return test::schedulerThreadCount() == 0; }));
    SchedulerOnMainThread world;
    world.scheduler.start();
    world.scheduler.start();
    EXPECT_EQ(test::schedulerThreadCount(), 1);
    world.schedule(0, msFromNow(20));
    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_EQ(test::schedulerThreadCount(), 1);
}

}  // namespace
}  // namespace orvelo
