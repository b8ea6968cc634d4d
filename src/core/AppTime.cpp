#include "core/AppTime.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace orvelo {
namespace {

class SteadyClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

// Single-shot QTimers parented to the application object, so they fire on the main loop.
class MainLoopScheduler final : public Scheduler {
public:
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override {
        const TaskId id = ++lastId_;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, task = std::move(task)] {
            timers_.remove(id);
            timer->deleteLater();
            task();
        });
        timers_.insert(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(TaskId id) override {
        if (QTimer* timer = timers_.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    TaskId lastId_ = 0;
    QHash<TaskId, QTimer*> timers_;
};

Clock* installedClock = nullptr;
Scheduler* installedScheduler = nullptr;

}  // namespace

Clock& appClock() {
    static SteadyClock steady;
    return installedClock ? *installedClock : steady;
}

Scheduler& appScheduler() {
    static MainLoopScheduler mainLoop;
    return installedScheduler ? *installedScheduler : mainLoop;
}

AppTimeOverride::AppTimeOverride(Clock& clock, Scheduler& scheduler)
    : previousClock_(installedClock), previousScheduler_(installedScheduler) {
    installedClock = &clock;
    installedScheduler = &scheduler;
}

AppTimeOverride::~AppTimeOverride() {
    installedClock = previousClock_;
    installedScheduler = previousScheduler_;
}

}  // namespace orvelo
