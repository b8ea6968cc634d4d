#pragma once

// The thread that shows a parked frame (a preloaded clip's chosen first frame) off the
// caller's thread. One at a time: starting another joins the one before, and every
// load, seek, run start and cleanup joins it first, so that a parked frame never shows
// over what came after it.
//
// No lock: started and joined from the caller's thread only.

#include <functional>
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
        join();
        thread_ = std::thread(std::move(work));
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

}  // namespace orvelo::engine
