#pragma once

// The thread that shows a parked frame (a preloaded clip's chosen first frame) off the
// caller's thread. One at a time: starting another joins the one before, and every
// load, seek, run start and cleanup joins it first, so that a parked frame never shows
// over what came after it.
//
// Its own mutex, taken alone: a cue and a play run on the application's clip worker while
// seeks and the output's bring-up still come from the main thread, and both join it.

#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace orvelo::engine {

class FirstFrameWorker {
public:
    FirstFrameWorker() = default;
    ~FirstFrameWorker() { join(); }
    FirstFrameWorker(const FirstFrameWorker&) = delete;
    FirstFrameWorker& operator=(const FirstFrameWorker&) = delete;

    void start(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
        thread_ = std::thread(std::move(work));
    }
    void join() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::thread thread_;
};

}  // namespace orvelo::engine
