/*
 * Compares the clock, the thread's processor time and its page faults at each timer turn with
 * those of the turn before, keeping the largest differences.
 */
#include "MainThreadGapMeter.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>

namespace orvelo::test {

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Faults served without the disk: mostly pages touched for the first time.
long threadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

}  // namespace

// Starting values are taken here, so the first turn also counts the time before the event loop
// ran.
MainThreadGapMeter::MainThreadGapMeter()
    : lastTurn_(std::chrono::steady_clock::now()), lastWorkMs_(threadCpuMs()), lastPageFaults_(threadPageFaults()) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &MainThreadGapMeter::turn);
    timer_.start();
}

void MainThreadGapMeter::turn() {
    const auto now = std::chrono::steady_clock::now();
    const double workMs = threadCpuMs();
    const long pageFaults = threadPageFaults();
    longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(now - lastTurn_).count());
    // Judged apart from clock time: after stretches of 40 ms with 2 ms of work and 15 ms with 14
    // ms, the results are 40 and 14.
    if (workMs - lastWorkMs_ > longestWorkMs_) {
        longestWorkMs_ = workMs - lastWorkMs_;
        longestWorkPageFaults_ = pageFaults - lastPageFaults_;
    }
    lastTurn_ = now;
    lastWorkMs_ = workMs;
    lastPageFaults_ = pageFaults;
}

}  // namespace orvelo::test
