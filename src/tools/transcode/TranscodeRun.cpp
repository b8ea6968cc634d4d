#include "tools/transcode/TranscodeRun.h"

namespace orvelo {

void TranscodeRun::readerFailed(const QString& why) {
    std::lock_guard lock(mutex_);
    if (!readerFailure_) readerFailure_ = why;
    failed_.store(true, std::memory_order_relaxed);
}

void TranscodeRun::writerFailed(const QString& why) {
    std::lock_guard lock(mutex_);
    if (!writerFailure_) writerFailure_ = why;
    failed_.store(true, std::memory_order_relaxed);
}

std::optional<QString> TranscodeRun::failure() const {
    std::lock_guard lock(mutex_);
    return readerFailure_ ? readerFailure_ : writerFailure_;
}

}  // namespace orvelo
