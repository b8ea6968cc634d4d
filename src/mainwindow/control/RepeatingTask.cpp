/*
 * Repeats an action by arming a one-shot scheduler task again from inside its own callback, with
 * nextDue_ carrying the exact due instant between runs.
 */
#include "mainwindow/control/RepeatingTask.h"

#include <algorithm>

namespace orvelo {

// The pending callback captures this, so it must not outlive the object.
RepeatingTask::~RepeatingTask() { stop(); }

void RepeatingTask::start(std::chrono::nanoseconds interval, std::function<void()> action) {
    stop();
    interval_ = std::max(interval, std::chrono::nanoseconds(std::chrono::milliseconds(1)));
    action_ = std::move(action);
    nextDue_ = appClock().now() + interval_;
    scheduleNext();
}

void RepeatingTask::stop() {
    if (pending_) appScheduler().cancel(*pending_);
    pending_.reset();
}

void RepeatingTask::scheduleNext() {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextDue_ - appClock().now());
    pending_ = appScheduler().schedule(std::max(wait, std::chrono::milliseconds(0)), [this] {
        nextDue_ += interval_;
        // A main thread that fell behind does not run the missed ticks in a burst.
        nextDue_ = std::max(nextDue_, appClock().now());
        // Armed before the action runs, so a stop() from within the action cancels the next run.
        scheduleNext();
        action_();
    });
}

}  // namespace orvelo
