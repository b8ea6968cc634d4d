#pragma once

// The main thread's longest uninterrupted stretch, over an operator's action and every turn
// of its event loop until the action has run to its end; between turns the loop sleeps, as
// an idle window does. The main thread's own processor time in that stretch tells work
// from waiting, and the times the kernel took the processor from it there tell waiting for a
// processor on a loaded machine from waiting on a lock or the disk.

#include <QCoreApplication>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

class MainThreadStallWatch {
public:
    using Clock = std::chrono::steady_clock;

    template <typename Action>
    void run(Action&& action) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        const rusage switchesStart = threadSwitches();
        action();
        const double stretch = std::chrono::duration<double>(Clock::now() - start).count();
        mostOwnWork_ = std::max(mostOwnWork_, threadCpuSeconds() - cpuStart);
        if (stretch <= longest_) return;
        longest_ = stretch;
        longestCpu_ = threadCpuSeconds() - cpuStart;
        const rusage switchesEnd = threadSwitches();
        longestPreemptions_ = switchesEnd.ru_nivcsw - switchesStart.ru_nivcsw;
        longestWaits_ = switchesEnd.ru_nvcsw - switchesStart.ru_nvcsw;
    }
    // False when `done` still does not hold after `giveUp`.
    template <typename Done>
    bool turnUntil(Done&& done, std::chrono::seconds giveUp = std::chrono::seconds(15)) {
        const auto until = Clock::now() + giveUp;
        while (!done()) {
            if (Clock::now() > until) return false;
            run([] { QCoreApplication::processEvents(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Seconds.
    double longest() const { return longest_; }
    // The calling thread's processor seconds within the longest stretch.
    double longestCpu() const { return longestCpu_; }
    // The most processor seconds the calling thread spent in any one stretch: its own work,
    // which a loaded machine stretches but does not add to.
    double mostOwnWork() const { return mostOwnWork_; }
    // How many times the kernel took the processor from the calling thread within it.
    long longestPreemptions() const { return longestPreemptions_; }
    // How many times the calling thread gave up the processor to wait (a lock, the disk, a sleep).
    long longestWaits() const { return longestWaits_; }

private:
    static double threadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    static rusage threadSwitches() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }

    double longest_ = 0;
    double longestCpu_ = 0;
    double mostOwnWork_ = 0;
    long longestPreemptions_ = 0;
    long longestWaits_ = 0;
};
