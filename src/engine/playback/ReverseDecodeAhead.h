#pragma once

// Reverse play's decoding, run ahead of the pictures shown: a thread of its own decodes
// batch after batch back towards the clip's start on the run's one reader, and keeps up
// to two decoded batches waiting, so that a batch that decodes slowly borrows the time a
// quick one left over instead of holding the output.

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
    // Decodes from the batch ending at `firstEnd` on, `step` frames apart, while `keepGoing`
    // holds; `reader` outlives this object and is used by its thread alone.
    ReverseDecodeAhead(ReverseBatchReader& reader, int64_t firstEnd, int step, const std::atomic<bool>& keepGoing);
    // Stops decoding and waits for the thread.
    ~ReverseDecodeAhead();
    ReverseDecodeAhead(const ReverseDecodeAhead&) = delete;
    ReverseDecodeAhead& operator=(const ReverseDecodeAhead&) = delete;

    // The next batch, once decoded within `wait`; nullopt while it is still decoding. An
    // empty batch ends the run: the clip's start was passed or nothing could be read.
    std::optional<ReverseBatch> next(std::chrono::steady_clock::duration wait);

private:
    void decodeLoop(int64_t end);

    ReverseBatchReader& reader_;
    const int step_;
    const std::atomic<bool>& keepGoing_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReverseBatch> decoded_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvelo::engine
