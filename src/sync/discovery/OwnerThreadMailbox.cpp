/*
 * Queues closures under a lock and runs them in batches on the mailbox's thread, with one wake-up
 * for however many posts arrive before it runs.
 */
#include "sync/discovery/OwnerThreadMailbox.h"

#include <QPointer>

namespace orvelo {

void OwnerThreadMailbox::post(std::function<void()> closure) {
    const std::lock_guard locked(lock_);
    posted_.push_back(std::move(closure));
    if (wakeUpQueued_) return;
    wakeUpQueued_ = true;
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void OwnerThreadMailbox::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        const std::lock_guard locked(lock_);
        // Swapped out so the closures run unlocked: one that posts again would otherwise deadlock
        // on lock_.
        batch.swap(posted_);
        wakeUpQueued_ = false;
    }
    // A closure may end the mailbox's owner, and the mailbox with it.
    const QPointer<OwnerThreadMailbox> alive(this);
    for (const auto& closure : batch) {
        if (!alive) return;
        closure();
    }
}

}  // namespace orvelo
