#include "player/ClipWorker.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace orvelo {

ClipWorker::ClipWorker(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(QStringLiteral("ORVELO load"));
    // The one thread stays, so that a cue does not wait for a thread to start.
    pool_.setExpiryTimeout(-1);
}

ClipWorker::~ClipWorker() { drain(); }

std::uint64_t ClipWorker::supersede() {
    Q_ASSERT(QThread::currentThread() == thread());
    dropQueued();
    return ++generation_;
}

void ClipWorker::submit(Work work) {
    Q_ASSERT(QThread::currentThread() == thread());
    const std::uint64_t ticket = ++submitted_;
    bool wake = false;
    {
        std::lock_guard lock(queueMutex_);
        // An idle worker takes the work at once: it has begun, and no supersede drops it.
        if (!draining_) {
            taken_ = Queued{ticket, std::move(work)};
            draining_ = wake = true;
        } else {
            queue_.push_back({ticket, std::move(work)});
        }
    }
    if (wake) pool_.start([this] { drainQueue(); });
}

void ClipWorker::drainQueue() {
    for (;;) {
        Queued next;
        {
            std::lock_guard lock(queueMutex_);
            if (taken_) {
                next = std::move(*taken_);
                taken_.reset();
            } else if (!queue_.empty()) {
                next = std::move(queue_.front());
                queue_.pop_front();
            } else {
                draining_ = false;
                return;
            }
        }
        Finish finish = next.work();
        // The owner drains this worker before it goes, so it is alive here; a queued call to
        // a destroyed object is discarded.
        QMetaObject::invokeMethod(
            this,
            [this, ticket = next.ticket, finish = std::move(finish)] {
                if (finish) finish();
                finished(ticket);
            },
            Qt::QueuedConnection);
    }
}

void ClipWorker::dropQueued() {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
}

void ClipWorker::whenIdle(std::function<void()> action) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!busy() && waiting_.empty()) {
        action();
        return;
    }
    waiting_.push_back(std::move(action));
}

void ClipWorker::finished(std::uint64_t ticket) {
    // Work dropped from the queue never finishes; the work that superseded it was handed over
    // later and so finishes with a higher ticket.
    finished_ = std::max(finished_, ticket);
    while (!busy() && !waiting_.empty()) {
        std::function<void()> action = std::move(waiting_.front());
        waiting_.pop_front();
        action();
    }
}

void ClipWorker::drain() {
    dropQueued();
    pool_.waitForDone();
    finished_ = submitted_;
    waiting_.clear();
}

}  // namespace orvelo
