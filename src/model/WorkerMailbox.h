#pragma once

// Where a worker thread's results find their way back to a main-thread object: the object
// may be gone by then, and a read of a file that stopped answering may never return, so the
// worker holds this mailbox and nothing of its owner's. Each round of work carries the
// generation it was started in; a newer round makes the older one's results stale.

#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>

namespace orvelo {

class WorkerMailbox {
public:
    explicit WorkerMailbox(QObject* owner) : owner_(owner) {}

    // Called by the owner's destructor: nothing is posted after it.
    void close() {
        const std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }
    // Starts a new round; every earlier one is stale from now on.
    std::uint64_t nextGeneration() {
        const std::lock_guard lock(mutex_);
        return ++generation_;
    }
    bool isCurrent(std::uint64_t generation) const {
        const std::lock_guard lock(mutex_);
        return generation == generation_;
    }
    // Runs `work` on the owner's thread on a later turn of its loop, unless the owner is gone
    // or the round is stale; false when it was dropped. The owner checks isCurrent() again
    // when the work runs, since a newer round may start in between.
    bool post(std::uint64_t generation, std::function<void()> work) {
        const std::lock_guard lock(mutex_);
        if (!owner_ || generation != generation_) return false;
        QMetaObject::invokeMethod(owner_, std::move(work), Qt::QueuedConnection);
        return true;
    }

private:
    mutable std::mutex mutex_;
    QObject* owner_;
    std::uint64_t generation_ = 0;
};

}  // namespace orvelo
