/*
 * Latches a conversion's stop: a cancel or either side's failure ends in halt().
 */
#include "tools/transcode/TranscodeRun.h"

namespace orvelo {

bool TranscodeRun::stopped() {
    if (halted()) return true;
    if (!cancelled()) return false;
    halt();
    return true;
}

void TranscodeRun::halt() {
    // The exchange lets one caller through, so the wakes run once.
    if (halted_.exchange(true, std::memory_order_acq_rel)) return;
    for (const std::function<void()>& wake : wakes_) wake();
}

void TranscodeRun::readerFailed(const QString& why) {
    {
        std::lock_guard lock(mutex_);
        if (!readerFailure_) readerFailure_ = why;
    }
    // Runs after the reason is stored and mutex_ released, so whoever sees the halt finds the
    // reason.
    halt();
}

void TranscodeRun::writerFailed(const QString& why) {
    {
        std::lock_guard lock(mutex_);
        if (!writerFailure_) writerFailure_ = why;
    }
    halt();
}

std::optional<QString> TranscodeRun::failure() const {
    std::lock_guard lock(mutex_);
    return readerFailure_ ? readerFailure_ : writerFailure_;
}

}  // namespace orvelo
