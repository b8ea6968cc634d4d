#pragma once

// The main thread's longest uninterrupted stretch, over an operator's action and every turn
// of its event loop until the action has run to its end; between turns the loop sleeps, as
// an idle window does. The main thread's own processor time in that stretch tells work
// from waiting for a processor on a loaded machine.

#include <QCoreApplication>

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
        action();
        const double stretch = std::chrono::duration<double>(Clock::now() - start).count();
        if (stretch <= longest_) return;
        longest_ = stretch;
        longestCpu_ = threadCpuSeconds() - cpuStart;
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

private:
    static double threadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    double longest_ = 0;
    double longestCpu_ = 0;
};
