#include "engine/playback/ReverseDecodeAhead.h"

namespace orvelo::engine {

namespace {

// Decoded batches kept waiting beside the one shown.
constexpr size_t kBatchesAhead = 2;

}  // namespace

ReverseDecodeAhead::ReverseDecodeAhead(ReverseBatchReader& reader, int64_t firstEnd, int step,
                                       const std::atomic<bool>& keepGoing)
    : reader_(reader), step_(step), keepGoing_(keepGoing), thread_([this, firstEnd] { decodeLoop(firstEnd); }) {}

ReverseDecodeAhead::~ReverseDecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<ReverseBatch> ReverseDecodeAhead::next(std::chrono::steady_clock::duration wait) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [this] { return !decoded_.empty(); })) return std::nullopt;
    ReverseBatch batch = std::move(decoded_.front());
    decoded_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return batch;
}

void ReverseDecodeAhead::decodeLoop(int64_t end) {
    while (keepGoing_) {
        ReverseBatch batch = reader_.batchEndingAt(end, step_);
        const bool last = batch.empty();
        if (!last) end = batch.front().frame - step_;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || decoded_.size() < kBatchesAhead; });
        if (stopping_) return;
        decoded_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
        if (last) return;
    }
    // Given up: an empty batch tells the reader of the batches so.
    std::lock_guard lock(mutex_);
    decoded_.emplace_back();
    changed_.notify_all();
}

}  // namespace orvelo::engine
