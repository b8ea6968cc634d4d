/*
 * Each task gets a one-shot timer of its own, held in a table by id until it fires, is cancelled
 * or the scheduler goes.
 */
#include "core/LoopScheduler.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvelo {

LoopScheduler::~LoopScheduler() {
    // A home destroyed first has taken its timers with it, leaving null pointers here.
    for (const QPointer<QTimer>& timer : std::as_const(timers_))
        if (timer) timer->deleteLater();
}

Scheduler::TaskId LoopScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    const TaskId id = ++lastId_;
    auto* timer = new QTimer(home_ ? home_ : QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, task = std::move(task)] {
        // Forgotten before the task runs, so a task that cancels its own id finds nothing.
        timers_.remove(id);
        timer->deleteLater();
        task();
    });
    timers_.insert(id, timer);
    timer->start(delay);
    return id;
}

void LoopScheduler::cancel(TaskId id) {
    if (const QPointer<QTimer> timer = timers_.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

}  // namespace orvelo
