#pragma once

// One pending task on a scheduler, cancelled when replaced or when its owner goes, so that
// no timer of the link ever runs on a dead object.

#include "core/AppTime.h"

#include <chrono>
#include <functional>
#include <optional>

namespace orvelo {

class ScheduledTask {
public:
    explicit ScheduledTask(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~ScheduledTask() { cancel(); }
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;

    // Replaces any pending run.
    void start(std::chrono::milliseconds delay, std::function<void()> task);
    void cancel();

private:
    Scheduler& scheduler_;
    std::optional<Scheduler::TaskId> id_;
};

}  // namespace orvelo
