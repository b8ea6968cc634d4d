#pragma once

// Runs actions at deadlines of local sync time, so that a relayed transport command or a
// corrective seek starts on the same frame on both machines. A thread of its own waits on a
// condition until 4 ms before the first deadline, sleeps the rest on the boot-time clock
// itself (far more precise than a condition wait), and hands the action to the main thread,
// where all application state lives.

#include "sync/SyncClock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvelo {

class SyncScheduler {
public:
    using Action = std::function<void()>;
    // Hands an action to the main thread without waiting for it (start() on the main thread
    // may wait for the old thread's last post); called from the scheduler's thread, or from
    // the caller's while the scheduler is not running.
    using PostToMain = std::function<void(Action)>;
    // Local sync time in nanoseconds. Any clock but SyncClock::nowNs is a stand-in (a test's):
    // the final approach then waits out the difference it reads instead of sleeping until an
    // instant of the boot-time clock.
    using ReadClock = std::function<std::int64_t()>;
    enum class ThreadPolicy { realTime, normal };

    // The process's one scheduler: posts through a hand-off living on the main thread and
    // reads SyncClock::nowNs. Needs the application object to exist.
    static SyncScheduler& shared();

    explicit SyncScheduler(PostToMain post, ReadClock clock = &SyncClock::nowNs,
                           ThreadPolicy policy = ThreadPolicy::realTime);
    // Stops, and waits for the thread to end (at most one final approach).
    ~SyncScheduler();
    SyncScheduler(const SyncScheduler&) = delete;
    SyncScheduler& operator=(const SyncScheduler&) = delete;

    // Any thread. Starts the thread unless running. After a stop(), first waits for the old
    // thread to end (it may still be in its final approach), so that one thread serves the list.
    void start();
    // Any thread, never blocks. Drops every pending entry; an entry already taken for its final
    // approach is still posted.
    void stop();
    // Any thread, returns at once. While running, the action is posted at the deadline (at
    // once when it has passed), entries with equal deadlines in the order scheduled; while not
    // running, it is posted at once whatever the deadline.
    void schedule(std::int64_t atLocalNs, Action action);

private:
    struct Entry {
        std::int64_t deadlineNs;
        Action action;
    };

    void serve();
    void applyThreadPolicy() const;
    void sleepUntil(std::int64_t deadlineNs) const;

    const PostToMain post_;
    const ReadClock clock_;
    const bool readsBootClock_;
    const ThreadPolicy policy_;

    // Guards pending_ and running_, and wakes the thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> pending_;  // by deadline, earliest first; equal deadlines in the order scheduled
    bool running_ = false;

    // Serialises start() with itself and with destruction, which own the thread.
    std::mutex lifecycleMutex_;
    std::thread thread_;
};

}  // namespace orvelo
