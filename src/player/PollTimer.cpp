/*
 * Re-arms a single-shot timer after each tick, working out the wait afresh from the start time.
 */
#include "player/PollTimer.h"

#include <algorithm>

namespace orvelo {

PollTimer::PollTimer(std::chrono::nanoseconds period, std::function<void()> tick, QObject* parent)
    : QObject(parent), period_(period), tick_(std::move(tick)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PollTimer::fire);
}

void PollTimer::start() {
    origin_ = std::chrono::steady_clock::now();
    ticks_ = 0;
    running_ = true;
    scheduleNext();
}

void PollTimer::stop() {
    running_ = false;
    timer_.stop();
}

void PollTimer::fire() {
    tick_();
    // The tick may have stopped or restarted this timer.
    if (running_ && !timer_.isActive()) scheduleNext();
}

void PollTimer::scheduleNext() {
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t elapsedTicks = (now - origin_) / period_;
    // The first term keeps an early wake-up from repeating a grid point, the second skips missed
    // ones: 3.2 periods after the start, the next tick is number 4.
    ticks_ = std::max(ticks_ + 1, elapsedTicks + 1);
    const auto due = origin_ + ticks_ * period_;
    // Rounded up, so the timer isn't set to end before its grid point.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
}

}  // namespace orvelo
