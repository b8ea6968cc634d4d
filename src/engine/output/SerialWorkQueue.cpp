/*
 * One mutex guards the job list and both flags, but jobs run with it released, so a job may post
 * more. wake_ signals work or stopping, idle_ that nothing is queued or running.
 */
#include "engine/output/SerialWorkQueue.h"

#include <pthread.h>

#include <utility>

namespace orvelo::engine {

SerialWorkQueue::SerialWorkQueue(std::string threadName)
    : threadName_(std::move(threadName)), thread_([this] { run(); }) {}

SerialWorkQueue::~SerialWorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialWorkQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialWorkQueue::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SerialWorkQueue::run() {
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping alone does not end the loop: jobs still queued run first.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released, or drain would see an empty list while the last job
        // still runs.
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace orvelo::engine
