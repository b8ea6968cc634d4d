#include "SchedulingJitterProbe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvelo::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStep = std::chrono::milliseconds(2);

int64_t nsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// The nanoseconds a thread of this process has spent ready to run without a processor,
// from the kernel's scheduler statistics; negative when the thread has gone.
int64_t waitForProcessorNs(const std::filesystem::path& task) {
    std::ifstream in(task / "schedstat");
    int64_t running = 0;
    int64_t waiting = -1;
    if (!(in >> running >> waiting)) return -1;
    return waiting;
}

}  // namespace

SchedulingJitterProbe::SchedulingJitterProbe() : thread_([this] { watch(); }) {}

SchedulingJitterProbe::~SchedulingJitterProbe() {
    stopping_ = true;
    thread_.join();
}

std::chrono::nanoseconds SchedulingJitterProbe::longestStall() const {
    std::lock_guard lock(mutex_);
    return std::chrono::nanoseconds(longestStallNs_);
}

std::chrono::nanoseconds SchedulingJitterProbe::longestTotalWait() const {
    std::lock_guard lock(mutex_);
    return std::chrono::nanoseconds(longestTotalWaitNs_);
}

std::chrono::nanoseconds SchedulingJitterProbe::summedWait() const {
    std::lock_guard lock(mutex_);
    int64_t sum = 0;
    for (const auto& [tid, thread] : threads_) sum += thread.lastNs - thread.firstNs;
    return std::chrono::nanoseconds(sum);
}

void SchedulingJitterProbe::watch() {
    auto last = Clock::now();
    while (!stopping_) {
        std::this_thread::sleep_for(kStep);
        const int64_t stepNs = nsSince(last);
        last = Clock::now();
        sampleThreads(stepNs);
        std::lock_guard lock(mutex_);
        longestStallNs_ = std::max(longestStallNs_, stepNs - int64_t(std::chrono::nanoseconds(kStep).count()));
    }
}

void SchedulingJitterProbe::sampleThreads(int64_t stepNs) {
    std::error_code error;
    std::lock_guard lock(mutex_);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const int64_t waited = waitForProcessorNs(task.path());
        if (waited < 0) continue;
        const int tid = std::stoi(task.path().filename().string());
        ThreadWait& thread = threads_.try_emplace(tid, ThreadWait{waited, waited, 0}).first->second;
        // A new thread that took the number of one that ended starts afresh.
        if (waited < thread.lastNs) thread = ThreadWait{waited, waited, 0};
        const int64_t waitedThisStep = waited - thread.lastNs;
        thread.lastNs = waited;
        // A thread that waited through a good part of the step is still held back (sharing a
        // processor with other work delays it as surely as not running); one that ran freely ends its stall.
        thread.unbrokenNs = waitedThisStep * 4 >= stepNs ? thread.unbrokenNs + waitedThisStep : waitedThisStep;
        longestStallNs_ = std::max(longestStallNs_, thread.unbrokenNs);
        longestTotalWaitNs_ = std::max(longestTotalWaitNs_, waited - thread.firstNs);
    }
}

}  // namespace orvelo::test
