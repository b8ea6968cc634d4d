#pragma once

// A clock that moves only when a test advances it, and a scheduler that runs the tasks
// that fall due as it does, in time order. Installs itself as the application's time.

#include "core/AppTime.h"

#include <map>
#include <utility>

namespace orvelo::test {

class ManualTime final : public Clock, public Scheduler {
public:
    ManualTime() : override_(*this, *this) {}

    std::chrono::nanoseconds now() const override { return now_; }
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

    // Moves time forward, running each task whose time is reached (tasks scheduled by a
    // running task run too when they fall inside the step).
    void advance(std::chrono::nanoseconds step);
    std::size_t pendingTasks() const { return tasks_.size(); }

private:
    using Key = std::pair<std::chrono::nanoseconds, TaskId>;
    std::chrono::nanoseconds now_{std::chrono::seconds(1000)};
    TaskId lastId_ = 0;
    std::map<Key, std::function<void()>> tasks_;
    AppTimeOverride override_;
};

}  // namespace orvelo::test
