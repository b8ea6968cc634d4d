#pragma once

// A scheduler whose tasks run on the event loop of one thread: single-shot precise QTimers
// parented to a home object living there. Used from that thread only.

#include "core/AppTime.h"

#include <QHash>
#include <QPointer>

class QObject;
class QTimer;

namespace orvelo {

class LoopScheduler final : public Scheduler {
public:
    // Without a home object the timers belong to the application object (the main loop).
    explicit LoopScheduler(QObject* home = nullptr) : home_(home) {}
    ~LoopScheduler() override;

    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    QObject* home_;
    TaskId lastId_ = 0;
    QHash<TaskId, QPointer<QTimer>> timers_;
};

}  // namespace orvelo
