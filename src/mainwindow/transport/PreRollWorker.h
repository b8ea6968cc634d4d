#pragma once

// The one serial worker that pre-rolls follow targets (thread "ORVELO preroll"). Pre-rolls
// run one at a time in the order asked; one not yet begun is dropped when a newer one is
// asked for, so the last request is the one the engine keeps. Its owner destroys it before
// the player, and the destructor waits for the pre-roll in progress, so the engine handle
// stays valid.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvelo {

class PreRollWorker {
public:
    PreRollWorker();
    ~PreRollWorker();
    PreRollWorker(const PreRollWorker&) = delete;
    PreRollWorker& operator=(const PreRollWorker&) = delete;

    void submit(std::function<void()> preRoll);
    // Blocks until nothing is waiting or running (tests, benchmarks).
    void waitUntilIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> waiting_;  // guarded by mutex_
    bool running_ = false;           // guarded by mutex_
    bool stopping_ = false;          // guarded by mutex_
    std::thread thread_;
};

}  // namespace orvelo
