#pragma once

// A serial queue: one named worker thread runs the jobs posted to it, one at a time, in
// the order they were posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvelo::engine {

class SerialWorkQueue {
public:
    // The thread gets this name (Linux keeps 15 characters).
    explicit SerialWorkQueue(std::string threadName);
    // Runs the jobs still queued, then joins the thread.
    ~SerialWorkQueue();
    SerialWorkQueue(const SerialWorkQueue&) = delete;
    SerialWorkQueue& operator=(const SerialWorkQueue&) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted before this call has finished. Never call it from a job.
    void drain();

private:
    void run();

    const std::string threadName_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // Guarded by mutex_.
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvelo::engine
