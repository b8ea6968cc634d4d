/*
 * Carries each action from the scheduler through the gate and the post counter into the hand-off,
 * whose actions the main thread runs while it pumps events in waitUntil. The runs list has no
 * lock, so it relies on actions and checks sharing that thread. A test arms the gate, schedules,
 * waits until a post is held, and must then release it, or the posting thread stays blocked.
 */
#include "SchedulerOnMainThread.h"

#include "Patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace orvelo::test {

void PostGate::arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
    armedBy_ = std::this_thread::get_id();
}

void PostGate::passThrough() {
    std::unique_lock lock(mutex_);
    // Posts by the arming thread must pass: after a stop the test's own schedule() posts directly,
    // and blocking there would keep it from ever reaching release().
    if (!armed_ || std::this_thread::get_id() == armedBy_) return;
    holding_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !armed_; });
    holding_ = false;
}

bool PostGate::waitUntilHolding() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [this] { return holding_; });
}

void PostGate::release() {
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }
    changed_.notify_all();
}

SchedulerOnMainThread::SchedulerOnMainThread(SyncScheduler::ReadClock clock, SyncScheduler::ThreadPolicy policy)
    : scheduler(
          [this](SyncScheduler::Action action) {
              // Counted only after the gate, so a held post does not show in posts until it is
              // released.
              gate.passThrough();
              ++posts;
              toMain.post(std::move(action));
          },
          std::move(clock), policy) {}

SyncScheduler::Action SchedulerOnMainThread::action(int label, std::int64_t deadlineNs) {
    return [this, label, deadlineNs] {
        runs.push_back(Run{label, QThread::currentThread() == QCoreApplication::instance()->thread(), deadlineNs,
                           SyncClock::nowNs()});
    };
}

void SchedulerOnMainThread::schedule(int label, std::int64_t deadlineNs) {
    scheduler.schedule(deadlineNs, action(label, deadlineNs));
}

bool SchedulerOnMainThread::waitForRuns(std::size_t count) {
    return waitUntil([&] { return runs.size() >= count; });
}

std::vector<int> SchedulerOnMainThread::labelsInOrder() const {
    std::vector<int> labels;
    for (const Run& run : runs) labels.push_back(run.label);
    return labels;
}

bool waitUntil(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(kPatience);
    while (!condition()) {
        // Checked only after the condition has failed, so one that already holds succeeds without
        // pumping any events.
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int schedulerThreadCount() {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        // Linux keeps 15 characters of a thread's name, exactly the length compared here, and ends
        // comm with a newline, hence the trim. A thread that exits after the listing fails to open
        // and is not counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "orvelo.sync.sch") ++count;
    }
    return count;
}

// Widened before multiplying: 60'000 ms is 60'000'000'000 ns, too large for a 32-bit int. A
// negative ms gives a past instant.
std::int64_t msFromNow(int ms) { return SyncClock::nowNs() + std::int64_t(ms) * 1'000'000; }

}  // namespace orvelo::test
