#pragma once

// The reader of one reverse run: one demuxer and decoder kept open for the whole run, so
// that each batch costs a seek rather than an open. A batch reaches back to the key frame
// its decoding starts from, so that each stretch between key frames is decoded once and
// handed out backwards, instead of once for every few frames shown. Pictures of a codec
// whose every picture is a key frame are each read on their own, so that frames a step
// passes over are not decoded at all.
//
// Used by one thread at a time (the reverse thread, then its batch task in turn).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class ClipReader;

// What a batch reader opens, taken from the loaded clip when a run starts, so that the
// run never reads the clip's media while they could be replaced.
struct ReverseSource {
    std::string path;
    int videoTrackIndex = -1;
    uint32_t pixelFormat = 0;
    double frameRate = 0;  // 0 when unknown
    double durationSeconds = 0;
    // The picture size, which bounds how many pictures a batch keeps; 0 when unknown.
    int32_t width = 0;
    int32_t height = 0;
};

struct ReverseFrame {
    int64_t frame = 0;
    RetainedPixelBuffer picture;
};
// Ascending frame order.
using ReverseBatch = std::vector<ReverseFrame>;

// Frames the last stretch before the clip's start spans, in steps: within this many steps
// of frame 0 a batch is counted from frame 0.
int reverseBatchFrames(int step);

// The rate reverse play reads and paces a clip at: its own, or 30 when unknown (0).
double reverseClipRate(double rate);
// The time reading starts at for `frame`, where `rate` is the clip's (0: unknown).
double reverseStartSeconds(int64_t frame, double rate);

class ReverseBatchReader {
public:
    // Reads give up once `keepGoing` is false.
    ReverseBatchReader(ReverseSource source, const std::atomic<bool>& keepGoing);
    ~ReverseBatchReader();
    ReverseBatchReader(const ReverseBatchReader&) = delete;
    ReverseBatchReader& operator=(const ReverseBatchReader&) = delete;

    // The batch whose last frame is `end`: every `step`th frame back from it, at least 16
    // where the clip has them, and on back to the key frame decoding starts from as far
    // as the batch's picture budget allows; within reverseBatchFrames(step) steps of the
    // clip's start, every `step`th from frame 0.
    // Empty before the clip's start or when nothing can be read there.
    ReverseBatch batchEndingAt(int64_t end, int step);
    // Appends every `step`th frame from `start` up to `end` to `out`. Frames are counted
    // one per decoded picture from where decoding began.
    void decode(int64_t start, int64_t end, int step, ReverseBatch& out);

    // Pictures one batch keeps at the most.
    int keptFramesLimit() const { return keptLimit_; }

private:
    // Opens the reader once, and again after a failed start; false when it cannot open.
    bool open();
    // Ready to read from `frame` on, opening or reopening the reader as needed; the frame
    // the reader hands out first (the key frame before `frame` with `fromKeyFrame`), or -1.
    int64_t startAt(int64_t frame, bool fromKeyFrame);
    void decodeOneByOne(int64_t start, int64_t end, int step, ReverseBatch& out);
    double rate() const;

    const ReverseSource source_;
    const std::atomic<bool>& keepGoing_;
    const int keptLimit_;
    std::unique_ptr<ClipReader> reader_;
};

}  // namespace orvelo::engine
