#pragma once

// Runs a save on a thread of its own each time one is asked for, so that the caller never
// waits on the disk. Saves run one at a time; asks made while one runs lead to one more save
// after it, so the newest ask is always followed by a save that starts after it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvelo {

class SaveWorker {
public:
    explicit SaveWorker(std::function<void()> save) : save_(std::move(save)) {}
    // Waits for the save running to finish; a save asked for and not begun is not run (its
    // owner saves what is left itself).
    ~SaveWorker();
    SaveWorker(const SaveWorker&) = delete;
    SaveWorker& operator=(const SaveWorker&) = delete;

    // Any thread. The thread starts at the first ask.
    void request();

private:
    void run();

    const std::function<void()> save_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvelo
