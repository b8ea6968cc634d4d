/*
 * Keeps at most one scheduler entry pending and forgets its id just before the task runs, so the
 * task may call start() again.
 */
#include "sync/engine/ScheduledTask.h"

#include <utility>

namespace orvelo {

void ScheduledTask::start(std::chrono::milliseconds delay, std::function<void()> task) {
    cancel();
    id_ = scheduler_.schedule(delay, [this, task = std::move(task)] {
        id_.reset();
        task();
    });
}

void ScheduledTask::cancel() {
    if (id_) scheduler_.cancel(*std::exchange(id_, std::nullopt));
}

}  // namespace orvelo
