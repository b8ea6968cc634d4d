#pragma once

// What the threads of one conversion share: the caller's cancel flag and the first failure
// of the reading and of the writing side. A cancel or any failure stops every thread: the
// first thread to find it so wakes those waiting on the hand-overs between them.

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace orvelo {

class TranscodeRun {
public:
    explicit TranscodeRun(const std::atomic<bool>& cancelRequested) : cancelRequested_(cancelRequested) {}

    // Called once per hand-over before the threads start: wakes that hand-over's waiters.
    void whenStopped(std::function<void()> wake) { wakes_.push_back(std::move(wake)); }

    bool cancelled() const { return cancelRequested_.load(std::memory_order_relaxed); }
    // Cancelled or failed. Polled by every thread at each packet and picture, never while it
    // holds a hand-over's lock: the first to find the cancel wakes the waiting threads.
    bool stopped();
    // The stop has been seen and announced: what a waiting thread checks under its lock.
    bool halted() const { return halted_.load(std::memory_order_acquire); }

    void readerFailed(const QString& why);
    void writerFailed(const QString& why);
    // The reading side's failure first, as a failed reader makes the writing side fail too.
    std::optional<QString> failure() const;

private:
    void halt();

    const std::atomic<bool>& cancelRequested_;
    std::atomic<bool> halted_{false};
    std::vector<std::function<void()>> wakes_;
    mutable std::mutex mutex_;
    std::optional<QString> readerFailure_;
    std::optional<QString> writerFailure_;
};

}  // namespace orvelo
