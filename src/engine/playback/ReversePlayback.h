#pragma once

// Reverse play: the loaded movie shown backwards from the current frame, one picture per
// clip frame period, `step` clip frames back per picture. Readers only decode forwards,
// so short stretches (batches) are decoded forwards into memory, one batch ahead on a
// task with a reader of its own, while the reverse thread shows the previous batch
// backwards. Pictures go out one at a time through the player's single-frame writer:
// the frame queue and the emit thread are neither used nor stopped.
//
// Lock: the thread mutex guards the reverse thread's handle while it is started and
// joined; the reverse thread never takes it, and no other engine lock is held with it.
// The run flag is an atomic read by the reverse thread and its batch task. The batches
// belong to the reverse thread; a decoded batch reaches it through the task's result.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class ClipInformation;
class ClipMedia;
class PlayerFrameWriter;
class PreviewFeed;
class SinkSlot;
class TransportState;

// The player's parts reverse play reads and moves, and the writer its pictures go through.
struct ReverseParts {
    ClipMedia& media;
    ClipInformation& clipInfo;
    TransportState& transport;
    SinkSlot& sink;
    PreviewFeed& preview;
    PlayerFrameWriter& writer;
};

// What a batch reader opens, taken from the loaded clip when a run starts, so that the
// run never reads the clip's media while they could be replaced.
struct ReverseSource {
    std::string path;
    int videoTrackIndex = -1;
    uint32_t pixelFormat = 0;
    double frameRate = 0;  // 0 when unknown
    double durationSeconds = 0;
};

struct ReverseFrame {
    int64_t frame = 0;
    RetainedPixelBuffer picture;
};
// Ascending frame order.
using ReverseBatch = std::vector<ReverseFrame>;

// Frames a batch spans, in steps: a long batch while decoding keeps up with display,
// one frame once every kept frame costs `step` decoded ones.
int reverseBatchFrames(int step);

// Decodes clip frames `start` to `end` forwards with a reader of its own and appends
// every `step`th from `start` to `out`, while `keepGoing` holds. Frames are counted one
// per decoded picture from `start`. Nothing is appended when the stretch is empty or
// the reader cannot open or start there.
void decodeReverseBatchForward(const ReverseSource& source, int64_t start, int64_t end, int step,
                               const std::atomic<bool>& keepGoing, ReverseBatch& out);

class ReversePlayback {
public:
    explicit ReversePlayback(const ReverseParts& parts);
    // Stops a run still going.
    ~ReversePlayback();
    ReversePlayback(const ReversePlayback&) = delete;
    ReversePlayback& operator=(const ReversePlayback&) = delete;

    // Stops a run first; then, with `step` above 0 and a movie loaded, starts one from
    // the current frame. False when reverse play stays off.
    bool start(int step);
    // Waits for the reverse thread, which notices within one frame period and leaves the
    // last shown frame current.
    void stop();
    bool running() const { return reversing_; }

private:
    void joinLocked();
    void reverseLoop(const ReverseSource& source, int step);
    // The batch whose last frame is `end`; empty before the clip's start.
    ReverseBatch decodeBatchEndingAt(const ReverseSource& source, int64_t end, int step) const;
    void show(const ReverseFrame& entry, bool flushFirst);

    const ReverseParts parts_;
    std::mutex threadMutex_;
    std::thread thread_;
    std::atomic<bool> reversing_{false};
};

}  // namespace orvelo::engine
