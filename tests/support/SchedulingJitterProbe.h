#pragma once

// Watches how the machine schedules this process while a timed case runs: a thread that
// sleeps in short steps and notes how late it wakes, and how long each of the process's
// threads sat ready to run without a processor. Other work loading every core shows here
// as stalls, and timed cases take their margin from them instead of failing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelo::test {

class SchedulingJitterProbe {
public:
    // Starts watching at once.
    SchedulingJitterProbe();
    ~SchedulingJitterProbe();
    SchedulingJitterProbe(const SchedulingJitterProbe&) = delete;
    SchedulingJitterProbe& operator=(const SchedulingJitterProbe&) = delete;

    // The boot-time clock the engine and its devices keep time by, in nanoseconds: the
    // clock of the instants summedWaitBetween takes.
    static int64_t clockNs();

    // The longest stall seen so far: the probe's latest wake past its step, or the most any
    // one thread of this process waited for a processor in a run of steps each spent partly waiting.
    std::chrono::nanoseconds longestStall() const;
    // The most time any one thread of this process has waited for a processor in all, so
    // far: what the machine took from a thread that should have kept pace.
    std::chrono::nanoseconds longestTotalWait() const;
    // What every thread of this process waited for a processor between two instants of
    // clockNs(), added up: the most a result handed from thread to thread (a decoder starting
    // on a fraction of a processor shows no single long stall) may have been held back in
    // that time. Counted from the probe's last look at or before `fromNs` to its first look
    // at or after `toNs`, which it waits for when `toNs` is later than its last look.
    std::chrono::nanoseconds summedWaitBetween(int64_t fromNs, int64_t toNs) const;

private:
    struct ThreadWait {
        int64_t firstNs = 0;     // the thread's wait for a processor when first seen
        int64_t lastNs = 0;      // and when last seen
        int64_t unbrokenNs = 0;  // its wait since it last ran freely through a step
    };
    // The process's threads' wait for a processor, added up, as seen at one look.
    struct Look {
        int64_t atNs = 0;
        int64_t summedWaitNs = 0;
    };
    void watch();
    void sampleThreads(int64_t stepNs);

    mutable std::mutex mutex_;
    mutable std::condition_variable looked_;
    std::map<int, ThreadWait> threads_;
    std::vector<Look> looks_;
    int64_t summedWaitNs_ = 0;
    int64_t longestStallNs_ = 0;
    int64_t longestTotalWaitNs_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orvelo::test
