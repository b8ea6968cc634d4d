// How late the deadline scheduler acts: its thread's wake against the deadline, at real-time
// and at normal priority, on an idle machine and with every core busy with ordinary work;
// and the action's start on an idle main thread. Each reports mean, 99th percentile and
// maximum in microseconds. Real-time priority needs root (or RLIMIT_RTPRIO); the label says
// whether the thread got it.

#include "BusyCores.h"
#include "core/ThreadHandOff.h"
#include "sync/SyncClock.h"
#include "sync/SyncScheduler.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QEventLoop>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using namespace orvelo;

constexpr std::int64_t kLeadNs = 10'000'000;

void reportLateness(benchmark::State& state, std::vector<double> latenessUs) {
    if (latenessUs.empty()) return;
    std::sort(latenessUs.begin(), latenessUs.end());
    const double sum = std::accumulate(latenessUs.begin(), latenessUs.end(), 0.0);
    state.counters["mean_us"] = sum / double(latenessUs.size());
    state.counters["p99_us"] = latenessUs[std::min(latenessUs.size() - 1, latenessUs.size() * 99 / 100)];
    state.counters["max_us"] = latenessUs.back();
}

// The scheduler thread's wake: its action runs where it is posted, on that thread.
// Arguments: 0 real-time / 1 normal priority; 0 idle / 1 every core busy.
void BM_WakeLateness(benchmark::State& state) {
    const auto policy =
        state.range(0) == 0 ? SyncScheduler::ThreadPolicy::realTime : SyncScheduler::ThreadPolicy::normal;
    const bench::BusyCores load(state.range(1) != 0);
    std::mutex mutex;
    std::condition_variable woke;
    bool done = false;
    int threadPolicy = -1;
    std::vector<double> latenessUs;
    SyncScheduler scheduler([](SyncScheduler::Action action) { action(); }, &SyncClock::nowNs, policy);
    scheduler.start();
    for (auto _ : state) {
        const std::int64_t deadlineNs = SyncClock::nowNs() + kLeadNs;
        scheduler.schedule(deadlineNs, [&, deadlineNs] {
            const std::int64_t lateNs = SyncClock::nowNs() - deadlineNs;
            std::lock_guard lock(mutex);
            latenessUs.push_back(double(lateNs) / 1e3);
            threadPolicy = sched_getscheduler(0);
            done = true;
            woke.notify_one();
        });
        std::unique_lock lock(mutex);
        woke.wait(lock, [&] { return done; });
        done = false;
    }
    scheduler.stop();
    state.SetLabel(threadPolicy == SCHED_FIFO ? "thread at real-time priority" : "thread at normal priority");
    reportLateness(state, std::move(latenessUs));
}
BENCHMARK(BM_WakeLateness)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"normal", "busy"})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The action's start on the main thread, its event loop otherwise idle, as the application
// posts it.
void BM_MainThreadDelivery(benchmark::State& state) {
    ThreadHandOff toMain;
    SyncScheduler scheduler([&toMain](SyncScheduler::Action action) { toMain.post(std::move(action)); });
    scheduler.start();
    std::vector<double> latenessUs;
    QEventLoop loop;
    for (auto _ : state) {
        const std::int64_t deadlineNs = SyncClock::nowNs() + kLeadNs;
        scheduler.schedule(deadlineNs, [&, deadlineNs] {
            latenessUs.push_back(double(SyncClock::nowNs() - deadlineNs) / 1e3);
            loop.quit();
        });
        loop.exec();
    }
    scheduler.stop();
    reportLateness(state, std::move(latenessUs));
}
BENCHMARK(BM_MainThreadDelivery)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
