/*
 * Keeps tasks in a map ordered by due time and then id, so tasks due together run in the order
 * they were scheduled.
 */
#include "ManualTime.h"

#include <algorithm>

namespace orvelo::test {

Scheduler::TaskId ManualTime::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    const TaskId id = ++lastId_;
    tasks_.emplace(Key{now_ + std::max(delay, std::chrono::milliseconds(0)), id}, std::move(task));
    return id;
}

void ManualTime::cancel(TaskId id) {
    std::erase_if(tasks_, [id](const auto& entry) { return entry.first.second == id; });
}

void ManualTime::advance(std::chrono::nanoseconds step) {
    const auto end = now_ + step;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
        // Taken out before it runs, so the task may schedule or cancel others freely.
        auto node = tasks_.extract(tasks_.begin());
        now_ = node.key().first;
        node.mapped()();
    }
    now_ = end;
}

}  // namespace orvelo::test
