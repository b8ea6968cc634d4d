/*
 * Posts work to the main thread's event loop and blocks until it has run or the limit passes
 * unstarted. Both sides share a small state under one mutex, where the work is marked either
 * started or abandoned, never both.
 */
#include "player/MainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace orvelo::player {

namespace {

struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

}  // namespace

bool runOnMainThreadAndWait(const std::function<void()>& work, std::chrono::milliseconds limit) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return false;
    if (QThread::currentThread() == application->thread()) {
        work();
        return true;
    }
    // Shared ownership keeps the state alive for an abandoned call that the main thread reaches
    // after the caller has returned.
    auto state = std::make_shared<CallState>();
    QMetaObject::invokeMethod(
        application,
        [state, work] {
            {
                std::lock_guard lock(state->mutex);
                if (state->abandoned) return;
                state->started = true;
            }
            // Runs without the lock, so a caller reaching its limit can see that the work has
            // started.
            work();
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->finished.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    if (state->finished.wait_for(lock, limit, [&] { return state->done; })) return true;
    if (!state->started) {
        state->abandoned = true;
        return false;
    }
    // Begun work refers to the caller's values: it must finish before the caller goes on.
    state->finished.wait(lock, [&] { return state->done; });
    return true;
}

}  // namespace orvelo::player
