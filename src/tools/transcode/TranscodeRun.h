#pragma once

// What the threads of one conversion share: the caller's cancel flag and the first failure
// of the reading and of the writing side. Any failure stops every thread.

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace orvelo {

class TranscodeRun {
public:
    explicit TranscodeRun(const std::atomic<bool>& cancelRequested) : cancelRequested_(cancelRequested) {}

    bool cancelled() const { return cancelRequested_.load(std::memory_order_relaxed); }
    // Cancelled or failed: every thread leaves at its next turn.
    bool stopped() const { return cancelled() || failed_.load(std::memory_order_relaxed); }

    void readerFailed(const QString& why);
    void writerFailed(const QString& why);
    // The reading side's failure first, as a failed reader makes the writing side fail too.
    std::optional<QString> failure() const;

private:
    const std::atomic<bool>& cancelRequested_;
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    std::optional<QString> readerFailure_;
    std::optional<QString> writerFailure_;
};

}  // namespace orvelo
