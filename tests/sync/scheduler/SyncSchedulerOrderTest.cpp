// Which action runs when: deadline order over the machine's clock, passed deadlines, a new
// earlier entry waking the thread, and the scheduler while not running. Every action must
// run on the main thread and never before its deadline.

#include "SchedulerOnMainThread.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include <limits>
#include <thread>

namespace orvelo {
namespace {

using test::msFromNow;
using test::SchedulerOnMainThread;

void expectOnTimeOnTheMainThread(const std::vector<test::Run>& runs) {
    for (const test::Run& run : runs) {
        EXPECT_TRUE(run.onMainThread) << "action " << run.label;
        EXPECT_GE(run.ranAtNs, run.deadlineNs) << "action " << run.label;
    }
}

struct OrderCase {
    const char* name;
    std::vector<int> deadlinesMs;  // from now, in the order scheduled; an action's label is its place here
    std::vector<int> expectedLabels;
};

void PrintTo(const OrderCase& which, std::ostream* out) { *out << which.name; }

class SyncSchedulerOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SyncSchedulerOrder, ActionsRunInDeadlineOrderOnTheMainThread) {
    const OrderCase& order = GetParam();
    SchedulerOnMainThread world;
    world.scheduler.start();
    // The thread is held in a post while the entries go in, so that however slowly this test
    // runs, it finds them all in the list when it looks again.
    world.gate.arm();
    world.schedule(-1, msFromNow(-1));
    ASSERT_TRUE(world.gate.waitUntilHolding());
    for (std::size_t label = 0; label < order.deadlinesMs.size(); ++label)
        world.schedule(int(label), msFromNow(order.deadlinesMs[label]));
    world.gate.release();

    ASSERT_TRUE(world.waitForRuns(order.deadlinesMs.size() + 1));
    std::vector<int> expected{-1};
    expected.insert(expected.end(), order.expectedLabels.begin(), order.expectedLabels.end());
    EXPECT_EQ(world.labelsInOrder(), expected);
    expectOnTimeOnTheMainThread(world.runs);
}

INSTANTIATE_TEST_SUITE_P(Lists, SyncSchedulerOrder,
                         testing::Values(OrderCase{"EqualDeadlinesInTheOrderScheduled", {30, 30, 30, 30}, {0, 1, 2, 3}},
                                         OrderCase{"EarliestDeadlineFirst", {60, 20, 40}, {1, 2, 0}},
                                         OrderCase{"EqualDeadlinesAmongOthers", {40, 20, 40, 20}, {1, 3, 0, 2}},
                                         OrderCase{
                                             "PassedDeadlinesAtOnceEarliestFirst", {40, -1000, -5000}, {2, 1, 0}}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(SyncSchedulerWake, AnEarlierEntryWakesTheThreadWaitingForALaterOneAndRunsFirst) {
    std::atomic<int> clockReads{0};
    SchedulerOnMainThread world([&] {
        ++clockReads;
        return SyncClock::nowNs();
    });
    world.scheduler.start();
    world.schedule(0, msFromNow(10'000));
    // The thread read the clock for the later entry under the lock and let go of it only in
    // its wait: the next schedule finds it waiting.
    ASSERT_TRUE(test::waitUntil([&] { return clockReads > 0; }));
    world.schedule(1, msFromNow(30));

    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_EQ(world.labelsInOrder(), std::vector<int>{1});
    expectOnTimeOnTheMainThread(world.runs);
}

TEST(SyncSchedulerOrderAtTheClocksEnds, TheEarliestInstantRunsAtOnceAndTheLatestWaits) {
    SchedulerOnMainThread world;
    world.scheduler.start();
    world.schedule(0, std::numeric_limits<std::int64_t>::max());
    world.schedule(1, std::numeric_limits<std::int64_t>::min());
    world.schedule(2, msFromNow(30));
    ASSERT_TRUE(world.waitForRuns(2));
    EXPECT_EQ(world.labelsInOrder(), (std::vector<int>{1, 2}));
    expectOnTimeOnTheMainThread(world.runs);
}

struct IdleCase {
    const char* name;
    bool startedAndStopped;
};

void PrintTo(const IdleCase& which, std::ostream* out) { *out << which.name; }

class SyncSchedulerNotRunning : public testing::TestWithParam<IdleCase> {};

TEST_P(SyncSchedulerNotRunning, PostsAtOnceOnTheMainThreadWhateverTheDeadline) {
    SchedulerOnMainThread world;
    if (GetParam().startedAndStopped) {
        world.scheduler.start();
        world.scheduler.stop();
    }
    const std::int64_t deadlineNs = msFromNow(60'000);
    world.schedule(0, deadlineNs);
    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_TRUE(world.runs[0].onMainThread);
    EXPECT_LT(world.runs[0].ranAtNs, deadlineNs);
}

INSTANTIATE_TEST_SUITE_P(States, SyncSchedulerNotRunning,
                         testing::Values(IdleCase{"BeforeTheFirstStart", false}, IdleCase{"AfterAStop", true}),
                         [](const testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

TEST(SyncSchedulerShared, IsOneSchedulerPostingToTheMainThreadWhicheverThreadFirstAsks) {
    SyncScheduler* fromWorker = nullptr;
    bool ran = false;
    bool ranOnMainThread = false;
    std::thread worker([&] {
        fromWorker = &SyncScheduler::shared();
        fromWorker->schedule(msFromNow(60'000), [&] {
            ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_EQ(fromWorker, &SyncScheduler::shared());
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_TRUE(ranOnMainThread);
}

TEST(SyncSchedulerEmptyAction, IsIgnoredRunningOrNot) {
    SchedulerOnMainThread world;
    world.scheduler.schedule(msFromNow(-1), nullptr);
    world.scheduler.start();
    world.scheduler.schedule(msFromNow(-1), nullptr);
    world.schedule(0, msFromNow(-1));
    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_EQ(world.posts, 1);
}

}  // namespace
}  // namespace orvelo
