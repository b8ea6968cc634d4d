// The scheduler thread's priority: real-time where the process may raise it, a refusal
// logged once and normal priority where it may not, and normal priority when asked for.

#include "SchedulerOnMainThread.h"

#include "log/Log.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace orvelo {
namespace {

constexpr const char* kRefusalLine = "[SYNC-SCHED] time-constraint policy refused (1) — continuing at UI QoS";

// Takes the right to raise priority from the calling thread, and from the threads it makes:
// capabilities belong to each thread. A process running as root keeps its other threads'.
void dropThisThreadsRightToRaisePriority() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

// Without the capability, the real-time priority limit decides; it is the process's, so it
// is put back when the case ends.
class NoRealTimePriorityLimit {
public:
    NoRealTimePriorityLimit() {
        getrlimit(RLIMIT_RTPRIO, &saved_);
        const rlimit none{0, saved_.rlim_max};
        setrlimit(RLIMIT_RTPRIO, &none);
    }
    ~NoRealTimePriorityLimit() { setrlimit(RLIMIT_RTPRIO, &saved_); }

private:
    rlimit saved_{};
};

bool processMayRaisePriority() {
    int result = -1;
    std::thread probe([&] {
        sched_param parameters{};
        parameters.sched_priority = 10;
        result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
    });
    probe.join();
    return result == 0;
}

pid_t schedulerThreadId() {
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "orvelo.sync.sch") return task.toInt();
    }
    return 0;
}

struct PolicyCase {
    const char* name;
    SyncScheduler::ThreadPolicy policy;
    bool refused;
    int expectedPolicy;
    int expectedPriority;
    bool logsRefusal;
};

void PrintTo(const PolicyCase& which, std::ostream* out) { *out << which.name; }

class SyncSchedulerPolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(SyncSchedulerPolicy, TheThreadRunsAtThePriorityItMayHave) {
    const PolicyCase& expected = GetParam();
    if (!expected.refused && expected.expectedPolicy == SCHED_FIFO && !processMayRaisePriority())
        GTEST_SKIP() << "this process may not raise a thread's priority (run as root to try it)";
    ASSERT_TRUE(test::waitUntil([] { return test::schedulerThreadCount() == 0; }));
    log::Recorder recorder;
    NoRealTimePriorityLimit limit;
    test::SchedulerOnMainThread world(&SyncClock::nowNs, expected.policy);
    // The thread that starts the scheduler hands its rights on to the scheduler's thread.
    std::thread starter([&] {
        if (expected.refused) dropThisThreadsRightToRaisePriority();
        world.scheduler.start();
    });
    starter.join();
    // The first action runs after the thread chose its priority.
    world.schedule(0, test::msFromNow(20));
    ASSERT_TRUE(world.waitForRuns(1));
    EXPECT_TRUE(world.runs[0].onMainThread);

    const pid_t thread = schedulerThreadId();
    ASSERT_NE(thread, 0);
    EXPECT_EQ(sched_getscheduler(thread), expected.expectedPolicy);
    sched_param parameters{};
    ASSERT_EQ(sched_getparam(thread, &parameters), 0);
    EXPECT_EQ(parameters.sched_priority, expected.expectedPriority);
    const std::vector<std::string> expectedLines =
        expected.logsRefusal ? std::vector<std::string>{kRefusalLine} : std::vector<std::string>{};
    EXPECT_EQ(recorder.linesTagged("[SYNC-SCHED]"), expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, SyncSchedulerPolicy,
    testing::Values(PolicyCase{"RealTimeWherePermitted", SyncScheduler::ThreadPolicy::realTime, false, SCHED_FIFO, 10,
                               false},
                    PolicyCase{"RealTimeRefused", SyncScheduler::ThreadPolicy::realTime, true, SCHED_OTHER, 0, true},
                    PolicyCase{"NormalAsAsked", SyncScheduler::ThreadPolicy::normal, false, SCHED_OTHER, 0, false}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelo
