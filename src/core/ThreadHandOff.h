#pragma once

// Calls handed from any thread to the thread of one object, run there in the order given.
// The calls themselves pass through a queue under a lock of its own, so that what a call
// carries is handed over by that lock, where ThreadSanitizer sees it; Qt's queued event only
// wakes the receiving thread. Destroying the hand-off (on its thread) drops calls not run.

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace orvelo {

class ThreadHandOff : public QObject {
    Q_OBJECT
public:
    // Lives on the receiving thread, as the parent's child when one is given.
    explicit ThreadHandOff(QObject* parent = nullptr) : QObject(parent) {}

    // Any thread.
    void post(std::function<void()> call);

private:
    // Invoked by name: the wake-up then carries no call object of ours across, which the
    // thread checkers would take for a race inside Qt's event queue.
    Q_INVOKABLE void runPosted();

    std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
    bool wakePending_ = false;
};

}  // namespace orvelo
