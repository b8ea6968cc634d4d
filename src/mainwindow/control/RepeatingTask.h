#pragma once

// A task that runs on the main thread at a fixed interval on appScheduler(), so tests step
// it with manual time. Each run is aimed at its own instant (start + n × interval), so an
// interval that is not a whole number of milliseconds keeps its rate.

#include "core/AppTime.h"

#include <chrono>
#include <functional>
#include <optional>

namespace orvelo {

class RepeatingTask {
public:
    RepeatingTask() = default;
    ~RepeatingTask();
    RepeatingTask(const RepeatingTask&) = delete;
    RepeatingTask& operator=(const RepeatingTask&) = delete;

    // Replaces whatever ran before.
    void start(std::chrono::nanoseconds interval, std::function<void()> action);
    void stop();
    bool isRunning() const { return pending_.has_value(); }
    std::chrono::nanoseconds interval() const { return interval_; }

private:
    void scheduleNext();

    std::chrono::nanoseconds interval_{0};
    std::chrono::nanoseconds nextDue_{0};
    std::function<void()> action_;
    std::optional<Scheduler::TaskId> pending_;
};

}  // namespace orvelo
