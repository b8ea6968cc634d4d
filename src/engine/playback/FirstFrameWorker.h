#pragma once

// The thread that shows a parked frame (a preloaded clip's chosen first frame) off the
// caller's thread. One at a time: starting another joins the one before, and every
// load, seek, run start and cleanup joins it first, so that a parked frame never shows
// over what came after it. A join says whether the last work showed its frame, so that a
// cue can report a first picture that could not be read.
//
// Its own mutex, taken alone: a cue and a play run on the application's clip worker while
// seeks and the output's bring-up still come from the main thread, and both join it.

#include <atomic>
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

    // `work` answers whether it showed its frame.
    void start(std::function<bool()> work) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
        shown_ = true;
        thread_ = std::thread([this, work = std::move(work)] { shown_ = work(); });
    }
    // Waits for the work; false when the last work started could not show its frame.
    bool join() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
        return shown_;
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> shown_{true};
};

}  // namespace orvelo::engine
