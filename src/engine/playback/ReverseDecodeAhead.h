#pragma once

// Reverse play's decoding, run ahead of the pictures shown: a thread of its own decodes
// batch after batch back towards the clip's start on the run's one reader, and keeps up
// to two decoded batches waiting, so that a batch that decodes slowly borrows the time a
// quick one left over instead of holding the output. Whatever the step, and however it
// changed, the last picture is the clip's first frame.
//
// A change of step goes on from the picture last shown. A step that is a multiple of the
// one before keeps every picture already decoded that lies on its grid, and decoding goes
// on below them, so that the output is never kept waiting for the new step's first batch.
// Any other step decodes afresh from the picture shown; the pictures decoded at the step
// before bridge the wait for it, one each time the output would otherwise show a picture
// again, and the new step goes on below the last one bridged to; those below what the new
// step has decoded serve again whenever its next batch is late.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/playback/ReverseBatchReader.h"

namespace orvelo::engine {

class ReverseDecodeAhead {
public:
    // Decodes `source` from the frame `step` before `from` on, `step` frames apart, while
    // `keepGoing` holds.
    ReverseDecodeAhead(const ReverseSource& source, int64_t from, int step, const std::atomic<bool>& keepGoing);
    // Stops decoding and waits for the thread.
    ~ReverseDecodeAhead();
    ReverseDecodeAhead(const ReverseDecodeAhead&) = delete;
    ReverseDecodeAhead& operator=(const ReverseDecodeAhead&) = delete;

    // The next batch, once decoded within `wait`; nullopt while it is still decoding. An
    // empty batch ends the run: the clip's start was passed or nothing could be read.
    std::optional<ReverseBatch> next(std::chrono::steady_clock::duration wait);

    // Goes on `step` frames apart below `shown`, the frame last shown. `unshown` holds the
    // pictures of the batch in hand that were not shown yet (ascending, all below `shown`);
    // those kept come back first from next().
    void changeStep(int64_t shown, int step, ReverseBatch unshown);
    // After a change of step, while the new step's next batch is still decoding: the next
    // picture decoded at the step before, as a batch of one; nullopt when none is left.
    std::optional<ReverseBatch> bridge();

private:
    void decodeLoop();
    // The frame the next batch ends at: the first one on the grid below the lowest decoded.
    int64_t nextEndLocked() const;
    // The first frame of the grid below `frame`; -1 below the clip's first frame.
    int64_t gridFrameBelowLocked(int64_t frame) const;
    // Keeps the pictures on the current grid.
    void keepOnGridLocked(ReverseBatch& batch) const;
    // Keeps the pictures of `batch` (ascending, on the grid) that follow one another on the
    // grid below `above`, from the highest down to the first gap; true when some went.
    bool cutAtGapLocked(ReverseBatch& batch, int64_t above) const;

    const std::atomic<bool>& keepGoing_;
    // Cleared to give up the batch being decoded.
    std::atomic<bool> decoding_{true};
    ReverseBatchReader reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReverseBatch> decoded_;
    // Pictures decoded at a step before the current one, ascending, that bridge() hands out.
    ReverseBatch reserve_;
    // The grid of frames shown: `gridAnchor_` and every `step_`th frame below it, and the
    // clip's first frame, on which every run ends; the new step's pictures at or above the
    // anchor are left out.
    int64_t gridAnchor_;
    int step_;
    // The lowest frame decoding has reached.
    int64_t lowestDecoded_;
    // Step changes so far; batches begun before the last change that dropped what was
    // decoded are dropped, those begun before a later change are kept to its grid.
    uint64_t changes_ = 0;
    uint64_t lastDropAt_ = 0;
    // The end of the clip's frames (or of what can be read) was decoded at the current grid.
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvelo::engine
