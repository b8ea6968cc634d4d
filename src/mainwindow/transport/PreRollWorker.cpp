/*
 * Hands one waiting slot from submit() to the worker thread under a mutex, with one condition
 * variable serving new work, stopping and idle waiters, hence notify_all throughout.
 */
#include "mainwindow/transport/PreRollWorker.h"

#include <pthread.h>

#include <utility>

namespace orvelo {

PreRollWorker::PreRollWorker() : thread_([this] { run(); }) {
    pthread_setname_np(thread_.native_handle(), "ORVELO preroll");
}

PreRollWorker::~PreRollWorker() {
    {
        std::lock_guard lock(mutex_);
        // Drops a pre-roll not yet begun, since run() returns only once the slot is empty.
        waiting_ = nullptr;
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PreRollWorker::submit(std::function<void()> preRoll) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(preRoll);
    }
    changed_.notify_all();
}

void PreRollWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !running_; });
}

void PreRollWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;
        std::function<void()> preRoll = std::exchange(waiting_, nullptr);
        running_ = true;
        // Unlocked, so submit() can refill the slot while the pre-roll runs.
        lock.unlock();
        preRoll();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace orvelo
