#pragma once

// Watches how the machine schedules this process while a timed case runs: a thread that
// sleeps in short steps and notes how late it wakes, and how long each of the process's
// threads sat ready to run without a processor. Other work loading every core shows here
// as stalls, and timed cases take their margin from them instead of failing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace orvelo::test {

class SchedulingJitterProbe {
public:
    // Starts watching at once.
    SchedulingJitterProbe();
    ~SchedulingJitterProbe();
    SchedulingJitterProbe(const SchedulingJitterProbe&) = delete;
    SchedulingJitterProbe& operator=(const SchedulingJitterProbe&) = delete;

    // The longest stall seen so far: the probe's latest wake past its step, or the most any
    // one thread of this process waited for a processor in a run of steps each spent partly waiting.
    std::chrono::nanoseconds longestStall() const;
    // The most time any one thread of this process has waited for a processor in all, so
    // far: what the machine took from a thread that should have kept pace.
    std::chrono::nanoseconds longestTotalWait() const;
    // What every thread of this process has waited for a processor so far, added up: the most
    // a result handed from thread to thread may have been held back.
    std::chrono::nanoseconds summedWait() const;

private:
    struct ThreadWait {
        int64_t firstNs = 0;     // the thread's wait for a processor when first seen
        int64_t lastNs = 0;      // and when last seen
        int64_t unbrokenNs = 0;  // its wait since it last ran freely through a step
    };
    void watch();
    void sampleThreads(int64_t stepNs);

    mutable std::mutex mutex_;
    std::map<int, ThreadWait> threads_;
    int64_t longestStallNs_ = 0;
    int64_t longestTotalWaitNs_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orvelo::test
