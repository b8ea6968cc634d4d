#pragma once

// Closures handed from any thread to the thread this object lives on, and run there in the
// order posted. They pass under a lock of the mailbox's own and the queued wake-up carries no
// data, so the hand-over is one that ThreadSanitizer sees (it cannot see into Qt's event
// queue). Closures still waiting when the mailbox goes are dropped with it.

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace orvelo {

class OwnerThreadMailbox : public QObject {
    Q_OBJECT
public:
    // From any thread.
    void post(std::function<void()> closure);

private:
    Q_INVOKABLE void runPosted();

    std::mutex lock_;
    std::vector<std::function<void()>> posted_;
    bool wakeUpQueued_ = false;
};

}  // namespace orvelo
