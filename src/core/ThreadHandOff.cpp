#include "core/ThreadHandOff.h"

#include <QPointer>

namespace orvelo {

void ThreadHandOff::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (wakePending_) return;
    wakePending_ = true;
    // Under the lock, so that the receiving thread, which takes it before running anything,
    // cannot have run the call (and perhaps destroyed this) while the wake-up is posted.
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void ThreadHandOff::runPosted() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        calls.swap(calls_);
        wakePending_ = false;
    }
    // A call may end the hand-off's owner, and the hand-off with it: the rest are dropped.
    const QPointer<ThreadHandOff> alive(this);
    for (std::function<void()>& call : calls) {
        if (!alive) return;
        call();
    }
}

}  // namespace orvelo
