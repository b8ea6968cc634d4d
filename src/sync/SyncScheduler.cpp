#include "sync/SyncScheduler.h"

#include "core/ThreadHandOff.h"
#include "log/Log.h"
#include "sync/SyncNumbers.h"

#include <QCoreApplication>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>

namespace orvelo {

namespace {

// The coarse wait on the condition ends this long before the deadline; the rest is slept on
// the clock itself.
constexpr std::int64_t kFinalApproachNs = 4'000'000;
// A coarse wait never reaches further than this: the loop simply looks again, and a far
// deadline cannot overflow the condition's time point.
constexpr std::int64_t kLongestCoarseWaitNs = 60'000'000'000;

// "orvelo.sync.scheduler" cut to the 15 characters a Linux thread name holds.
constexpr const char* kThreadName = "orvelo.sync.sch";

// Above every ordinary thread, so that the wake at a deadline is not held up by them, and
// far below the engine's playback threads (round-robin at the highest priority), which must
// never wait for it.
constexpr int kRealTimePriority = 10;

// deadlineNs − nowNs, saturated: a deadline from far outside the clock's range must not wrap.
std::int64_t nsUntil(std::int64_t deadlineNs, std::int64_t nowNs) {
    std::int64_t remainingNs = 0;
    if (__builtin_sub_overflow(deadlineNs, nowNs, &remainingNs))
        return deadlineNs < nowNs ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return remainingNs;
}

bool isBootClock(const SyncScheduler::ReadClock& clock) {
    const auto* function = clock.target<std::int64_t (*)()>();
    return function && *function == &SyncClock::nowNs;
}

}  // namespace

SyncScheduler& SyncScheduler::shared() {
    // Never destroyed: the hand-off must outlive the last post, and nothing may wait for the
    // thread while the process ends.
    static SyncScheduler* const instance = [] {
        // Made on whichever thread asks first, then handed to the main thread, which runs what
        // it is given.
        auto* toMain = new ThreadHandOff;
        toMain->moveToThread(QCoreApplication::instance()->thread());
        return new SyncScheduler([toMain](Action action) { toMain->post(std::move(action)); });
    }();
    return *instance;
}

SyncScheduler::SyncScheduler(PostToMain post, ReadClock clock, ThreadPolicy policy)
    : post_(std::move(post)), clock_(std::move(clock)), readsBootClock_(isBootClock(clock_)), policy_(policy) {}

SyncScheduler::~SyncScheduler() {
    stop();
    std::lock_guard lifecycle(lifecycleMutex_);
    if (thread_.joinable()) thread_.join();
}

void SyncScheduler::start() {
    std::lock_guard lifecycle(lifecycleMutex_);
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
    }
    // The thread a stop() ended may still be in its final approach: it posts that entry and
    // ends. Waiting for it keeps to one thread serving the list.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    thread_ = std::thread([this] { serve(); });
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

void SyncScheduler::stop() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        dropped.swap(pending_);
    }
    changed_.notify_one();
    // The dropped actions are destroyed here, outside the lock, never run.
}

void SyncScheduler::schedule(std::int64_t atLocalNs, Action action) {
    // An empty action has nothing to run; calling it on the main thread would throw there.
    if (!action) return;
    std::unique_lock lock(mutex_);
    if (!running_) {
        lock.unlock();
        post_(std::move(action));
        return;
    }
    // After every entry with the same deadline, so that those keep the order scheduled.
    const auto place =
        std::upper_bound(pending_.begin(), pending_.end(), atLocalNs,
                         [](std::int64_t deadlineNs, const Entry& entry) { return deadlineNs < entry.deadlineNs; });
    pending_.insert(place, Entry{atLocalNs, std::move(action)});
    lock.unlock();
    changed_.notify_one();
}

void SyncScheduler::serve() {
    applyThreadPolicy();
    std::unique_lock lock(mutex_);
    // running_ is read before every pass: a stop() that ends a wait ends the thread at once.
    while (running_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const std::int64_t remainingNs = nsUntil(pending_.front().deadlineNs, clock_());
        if (remainingNs > kFinalApproachNs) {
            // A new entry or a stop() ends the wait early; either way the loop looks again.
            const std::int64_t coarseNs = std::min(remainingNs - kFinalApproachNs, kLongestCoarseWaitNs);
            changed_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::nanoseconds(coarseNs));
            continue;
        }
        Entry entry = std::move(pending_.front());
        pending_.pop_front();
        // Callers are never held up for the final approach; an entry taken is posted even if
        // stop() comes meanwhile.
        lock.unlock();
        if (remainingNs > 0) sleepUntil(entry.deadlineNs);
        post_(std::move(entry.action));
        entry.action = nullptr;  // whatever it still holds goes outside the lock
        lock.lock();
    }
}

void SyncScheduler::applyThreadPolicy() const {
    if (policy_ != ThreadPolicy::realTime) return;
    sched_param parameters{};
    parameters.sched_priority = kRealTimePriority;
    const int result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
    // Without the right to raise priority (an ordinary user has RLIMIT_RTPRIO 0) the thread
    // keeps the normal policy.
    if (result != 0)
        log::warning("SYNC-SCHED", log::format("time-constraint policy refused (%d) — continuing at UI QoS", result));
}

void SyncScheduler::sleepUntil(std::int64_t deadlineNs) const {
    if (!readsBootClock_) {
        const std::int64_t remainingNs = nsUntil(deadlineNs, clock_());
        if (remainingNs > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(remainingNs));
        return;
    }
    const timespec deadline{time_t(deadlineNs / kNsPerSecond), long(deadlineNs % kNsPerSecond)};
    // An absolute instant: a signal that interrupts the sleep does not stretch it.
    while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace orvelo
