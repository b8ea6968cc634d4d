#include "MainThreadGapMeter.h"

#include <time.h>

#include <algorithm>

namespace orvelo::test {

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

MainThreadGapMeter::MainThreadGapMeter() : lastTurn_(std::chrono::steady_clock::now()), lastWorkMs_(threadCpuMs()) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &MainThreadGapMeter::turn);
    timer_.start();
}

void MainThreadGapMeter::turn() {
    const auto now = std::chrono::steady_clock::now();
    const double workMs = threadCpuMs();
    longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(now - lastTurn_).count());
    longestWorkMs_ = std::max(longestWorkMs_, workMs - lastWorkMs_);
    lastTurn_ = now;
    lastWorkMs_ = workMs;
}

}  // namespace orvelo::test
