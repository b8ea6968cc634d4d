#pragma once

// A guard for tests of work handed off the main thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace orvelo::test {

// Runs `answer` from another thread a few seconds on unless the test says it is done first:
// should the main thread wait for a file after all, the file answers, and the test fails
// instead of hanging.
class AnswerUnlessDone {
public:
    explicit AnswerUnlessDone(std::function<void()> answer)
        : thread_([this, answer = std::move(answer)] {
              for (int tries = 0; tries < 100 && !done_; ++tries)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              if (done_) return;
              answered_ = true;
              answer();
          }) {}
    // True when the answer came before.
    bool done() {
        const bool answered = answered_;
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return answered;
    }
    ~AnswerUnlessDone() { done(); }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

}  // namespace orvelo::test
