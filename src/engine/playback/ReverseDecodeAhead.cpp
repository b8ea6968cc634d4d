#include "engine/playback/ReverseDecodeAhead.h"

#include <algorithm>
#include <iterator>

namespace orvelo::engine {

namespace {

// Decoded batches kept waiting beside the one shown.
constexpr size_t kBatchesAhead = 2;

// Every picture of `unshown` and then of `decoded` (each ascending, every batch below the
// one before), ascending.
ReverseBatch allPictures(ReverseBatch& unshown, std::deque<ReverseBatch>& decoded) {
    ReverseBatch all;
    for (auto batch = decoded.rbegin(); batch != decoded.rend(); ++batch)
        all.insert(all.end(), std::make_move_iterator(batch->begin()), std::make_move_iterator(batch->end()));
    all.insert(all.end(), std::make_move_iterator(unshown.begin()), std::make_move_iterator(unshown.end()));
    return all;
}

}  // namespace

ReverseDecodeAhead::ReverseDecodeAhead(const ReverseSource& source, int64_t from, int step,
                                       const std::atomic<bool>& keepGoing)
    : keepGoing_(keepGoing), reader_(source, decoding_), gridAnchor_(from), step_(step), lowestDecoded_(from),
      thread_([this] { decodeLoop(); }) {}

ReverseDecodeAhead::~ReverseDecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        decoding_ = false;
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

void ReverseDecodeAhead::changeStep(int64_t shown, int step, ReverseBatch unshown) {
    {
        std::lock_guard lock(mutex_);
        const bool keepsDecoded = step % step_ == 0;
        gridAnchor_ = shown;
        step_ = step;
        ++changes_;
        if (keepsDecoded) {
            ReverseBatch kept = allPictures(unshown, decoded_);
            keepOnGridLocked(kept);
            decoded_.clear();
            if (cutAtGapLocked(kept, shown)) {
                // The last stretch at the step before, counted from frame 0, lies off the new
                // grid: it is decoded again at the new step, below the pictures kept.
                lowestDecoded_ = kept.empty() ? shown : kept.front().frame;
                finished_ = false;
                lastDropAt_ = changes_;
                decoding_ = false;
            }
            if (!kept.empty()) decoded_.push_back(std::move(kept));
            // Nothing lies below on the new grid either: the run still ends there.
            if (finished_) decoded_.emplace_back();
            keepOnGridLocked(reserve_);
        } else {
            // The frames between those decoded are wanted now, decoded afresh from the one
            // shown. Those decoded at the step before are kept to bridge the wait for them.
            ReverseBatch older = allPictures(unshown, decoded_);
            if (older.empty()) {
                // None decoded since an earlier change: its bridge still serves, below the shown.
                std::erase_if(reserve_, [shown](const ReverseFrame& entry) { return entry.frame >= shown; });
            } else {
                reserve_ = std::move(older);
            }
            lastDropAt_ = changes_;
            decoded_.clear();
            lowestDecoded_ = shown;
            finished_ = false;
            decoding_ = false;
        }
    }
    changed_.notify_all();
}

std::optional<ReverseBatch> ReverseDecodeAhead::bridge() {
    std::lock_guard lock(mutex_);
    if (reserve_.empty()) return std::nullopt;
    ReverseBatch picture;
    picture.push_back(std::move(reserve_.back()));
    reserve_.pop_back();
    // The new step goes on below the picture bridged to.
    gridAnchor_ = picture.front().frame;
    return picture;
}

int64_t ReverseDecodeAhead::nextEndLocked() const {
    return gridFrameBelowLocked(std::min(lowestDecoded_, gridAnchor_));
}

int64_t ReverseDecodeAhead::gridFrameBelowLocked(int64_t frame) const {
    const int64_t below = frame - 1;
    if (below < 0) return -1;
    const int64_t offGrid = ((below - gridAnchor_) % step_ + step_) % step_;
    // A grid that passes over the clip's first frame still ends on it.
    return std::max<int64_t>(below - offGrid, 0);
}

bool ReverseDecodeAhead::cutAtGapLocked(ReverseBatch& batch, int64_t above) const {
    size_t following = batch.size();
    for (int64_t expected = gridFrameBelowLocked(above); following > 0 && batch[following - 1].frame == expected;
         --following)
        expected = gridFrameBelowLocked(expected);
    if (following == 0) return false;
    batch.erase(batch.begin(), batch.begin() + std::ptrdiff_t(following));
    return true;
}

void ReverseDecodeAhead::keepOnGridLocked(ReverseBatch& batch) const {
    std::erase_if(batch, [this](const ReverseFrame& entry) {
        if (entry.frame >= gridAnchor_) return true;
        return entry.frame != 0 && (gridAnchor_ - entry.frame) % step_ != 0;
    });
}

void ReverseDecodeAhead::decodeLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || (!finished_ && decoded_.size() < kBatchesAhead); });
        if (stopping_) return;
        if (!keepGoing_) {
            // Given up: an empty batch tells the reader of the batches so.
            decoded_.emplace_back();
            finished_ = true;
            changed_.notify_all();
            continue;
        }
        const int64_t end = nextEndLocked();
        const int step = step_;
        const uint64_t begunAt = changes_;
        decoding_ = true;
        lock.unlock();
        ReverseBatch batch = reader_.batchEndingAt(end, step);
        lock.lock();
        if (stopping_) return;
        if (begunAt < lastDropAt_) continue;
        bool last = batch.empty();
        if (begunAt < changes_) {
            // Decoded at a step since changed to a multiple of it: what lies on the new grid
            // and follows the pictures above; below a gap it is decoded again.
            keepOnGridLocked(batch);
            const int64_t above = lowestDecoded_;
            if (cutAtGapLocked(batch, above)) last = false;
            lowestDecoded_ = batch.empty() ? above : batch.front().frame;
        } else {
            if (!last) lowestDecoded_ = batch.front().frame;
            // What a bridge went past while this batch decoded is behind the output already.
            std::erase_if(batch, [this](const ReverseFrame& entry) { return entry.frame >= gridAnchor_; });
        }
        // The new step covers the bridge's pictures down to its own lowest; those below still
        // serve when the next batch is late.
        if (!batch.empty()) {
            const int64_t covered = batch.front().frame;
            std::erase_if(reserve_, [covered](const ReverseFrame& entry) { return entry.frame >= covered; });
        }
        if (last || !batch.empty()) decoded_.push_back(std::move(batch));
        finished_ = last;
        changed_.notify_all();
    }
}

}  // namespace orvelo::engine
