#include "SchedulingJitterProbe.h"

#include <time.h>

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

SchedulingJitterProbe::SchedulingJitterProbe() {
    // The first look sets where every thread's wait starts from.
    sampleThreads(0);
    thread_ = std::thread([this] { watch(); });
}

SchedulingJitterProbe::~SchedulingJitterProbe() {
    stopping_ = true;
    thread_.join();
}

int64_t SchedulingJitterProbe::clockNs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::chrono::nanoseconds SchedulingJitterProbe::longestStall() const {
    std::lock_guard lock(mutex_);
    return std::chrono::nanoseconds(longestStallNs_);
}

std::chrono::nanoseconds SchedulingJitterProbe::longestTotalWait() const {
    std::lock_guard lock(mutex_);
    return std::chrono::nanoseconds(longestTotalWaitNs_);
}

std::chrono::nanoseconds SchedulingJitterProbe::summedWaitBetween(int64_t fromNs, int64_t toNs) const {
    std::unique_lock lock(mutex_);
    looked_.wait(lock, [&] { return looks_.back().atNs >= toNs; });
    // The last look at or before `fromNs` (the first look if none), the first at or after `toNs`.
    const auto from =
        std::find_if(looks_.begin(), looks_.end(), [fromNs](const Look& look) { return look.atNs > fromNs; });
    const Look& start = from == looks_.begin() ? looks_.front() : *(from - 1);
    const Look& end =
        *std::find_if(looks_.begin(), looks_.end(), [toNs](const Look& look) { return look.atNs >= toNs; });
    return std::chrono::nanoseconds(std::max<int64_t>(end.summedWaitNs - start.summedWaitNs, 0));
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
    const bool firstLook = looks_.empty();
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const int64_t waited = waitForProcessorNs(task.path());
        if (waited < 0) continue;
        const int tid = std::stoi(task.path().filename().string());
        const auto [known, isNew] = threads_.try_emplace(tid, ThreadWait{waited, waited, 0});
        ThreadWait& thread = known->second;
        // A new thread that took the number of one that ended starts afresh.
        const bool born = (isNew && !firstLook) || waited < thread.lastNs;
        if (waited < thread.lastNs) thread = ThreadWait{waited, waited, 0};
        // A thread born since the last look waited all its wait while the probe watched.
        if (born) summedWaitNs_ += waited;
        const int64_t waitedThisStep = waited - thread.lastNs;
        summedWaitNs_ += waitedThisStep;
        thread.lastNs = waited;
        // A thread that waited through a good part of the step is still held back (sharing a
        // processor with other work delays it as surely as not running); one that ran freely ends its stall.
        thread.unbrokenNs = waitedThisStep * 4 >= stepNs ? thread.unbrokenNs + waitedThisStep : waitedThisStep;
        longestStallNs_ = std::max(longestStallNs_, thread.unbrokenNs);
        longestTotalWaitNs_ = std::max(longestTotalWaitNs_, waited - thread.firstNs);
    }
    looks_.push_back({clockNs(), summedWaitNs_});
    looked_.notify_all();
}

}  // namespace orvelo::test
