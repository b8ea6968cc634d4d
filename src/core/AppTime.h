#pragma once

// The application side's sense of time: a monotonic clock and a single-shot scheduler
// on the main loop. Components reach both through appClock() / appScheduler(), and
// tests install a manual pair so that fixed delays (debounces, caches) run without
// sleeping.

#include <chrono>
#include <cstdint>
#include <functional>

namespace orvelo {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin.
    virtual std::chrono::nanoseconds now() const = 0;
};

class Scheduler {
public:
    using TaskId = std::uint64_t;
    virtual ~Scheduler() = default;
    // Runs the task once on the main thread after the delay; returns a handle for cancel().
    virtual TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Drops a task that has not run yet; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;
};

Clock& appClock();
// The machine's monotonic clock, whatever a test installed: for threads of their own.
Clock& machineClock();
Scheduler& appScheduler();

// Replaces the application clock and scheduler while it lives (tests only).
class AppTimeOverride {
public:
    AppTimeOverride(Clock& clock, Scheduler& scheduler);
    ~AppTimeOverride();
    AppTimeOverride(const AppTimeOverride&) = delete;
    AppTimeOverride& operator=(const AppTimeOverride&) = delete;

private:
    Clock* previousClock_;
    Scheduler* previousScheduler_;
};

}  // namespace orvelo
