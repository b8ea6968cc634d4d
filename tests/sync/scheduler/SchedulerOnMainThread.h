#pragma once

// A scheduler whose actions reach this test's main thread through a hand-off, as the
// application's do, with a record of what ran where and when, and a gate that can hold the
// scheduler's thread inside a post: the thread has then taken an entry for its final approach
// and let go of its lock.

#include "core/ThreadHandOff.h"
#include "sync/SyncScheduler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelo::test {

struct Run {
    int label = 0;
    bool onMainThread = false;
    std::int64_t deadlineNs = 0;
    std::int64_t ranAtNs = 0;  // SyncClock::nowNs() as the action began
};

// Once armed, holds the next post from another thread than the arming one (a scheduler not
// running posts from the caller's) until released.
class PostGate {
public:
    void arm();
    // On the posting thread: returns at once unless armed, else stays until release().
    void passThrough();
    // True once a post is held, false when none arrives within the test's patience.
    bool waitUntilHolding();
    void release();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool holding_ = false;
    std::thread::id armedBy_;
};

class SchedulerOnMainThread {
public:
    explicit SchedulerOnMainThread(SyncScheduler::ReadClock clock = &SyncClock::nowNs,
                                   SyncScheduler::ThreadPolicy policy = SyncScheduler::ThreadPolicy::realTime);

    // An action that notes its run under `label`, against the deadline it was given for.
    SyncScheduler::Action action(int label, std::int64_t deadlineNs);
    void schedule(int label, std::int64_t deadlineNs);

    // Main thread: runs the event loop until `count` actions ran; false after the patience.
    bool waitForRuns(std::size_t count);
    std::vector<int> labelsInOrder() const;

    ThreadHandOff toMain;
    PostGate gate;
    std::atomic<int> posts{0};
    std::vector<Run> runs;  // main thread only
    SyncScheduler scheduler;
};

// Main thread: runs the event loop until `condition` holds; false after the patience.
bool waitUntil(const std::function<bool()>& condition);

// Threads of this process named as the scheduler names its thread.
int schedulerThreadCount();

// Local sync time, `ms` milliseconds from now.
std::int64_t msFromNow(int ms);

}  // namespace orvelo::test
