/*
 * A request sets one flag and wakes the thread, which clears it and saves, so however many
 * requests come before that clearing, they share one save.
 */
#include "core/SaveWorker.h"

#include <pthread.h>

namespace orvelo {

SaveWorker::~SaveWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SaveWorker::request() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        wanted_ = true;
        // Started under the lock, so that two first asks cannot start two threads.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SaveWorker::run() {
    pthread_setname_np(pthread_self(), "ORVELO save");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) return;
        wanted_ = false;
        lock.unlock();
        save_();
        lock.lock();
    }
}

}  // namespace orvelo
