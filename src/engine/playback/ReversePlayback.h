#pragma once

// Reverse play: the loaded movie shown backwards from the current frame, one picture per
// clip frame period, `step` clip frames back per picture. Readers only decode forwards,
// so stretches (batches) are decoded forwards into memory, up to two batches ahead on a
// thread of their own with one reader kept for the run (ReverseDecodeAhead), while the
// reverse thread shows the batch before backwards. A change of step carries on from the picture
// last shown. Pictures go out one at a time through the player's single-frame
// writer: the frame queue and the emit thread are neither used nor stopped. A device with a frame queue is written at
// its own slots and kept fed meanwhile (ReverseOutputPacing); other outputs are paced by the clip's frame period.
//
// Lock: the thread mutex guards the reverse thread's handle while it is started and
// joined; the reverse thread never takes it, and no other engine lock is held with it.
// The step mutex, taken inside it or alone, guards whether the run still takes a new step;
// the reverse thread takes it only as the run reaches its end, and a step asked for is an
// atomic it reads before each picture.
// The run flag is an atomic read by the reverse thread and its decoding thread. The batches
// belong to the reverse thread; a decoded batch reaches it through ReverseDecodeAhead.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/PixelBuffer.h"
#include "engine/playback/ReverseBatchReader.h"

namespace orvelo::engine {

class BufferMonitor;
class ClipInformation;
class ClipMedia;
class PlayerFrameWriter;
class PreviewFeed;
class ReverseOutputPacing;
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
    // A reverse run inside a paused play counts its drops into the play's statistics.
    BufferMonitor& bufferMonitor;
};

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

    // With `step` above 0, a run going takes it on from the picture it showed last, its
    // output neither flushed nor kept waiting. Otherwise stops a run first; then, with
    // `step` above 0 and a movie loaded, starts one from the current frame. False when
    // reverse play stays off.
    bool start(int step);
    // Waits for the reverse thread, which notices within one frame period and leaves the
    // last shown frame current.
    void stop();
    bool running() const { return reversing_; }

private:
    void joinLocked();
    // Hands a new step to the run going; false when no run takes one any more.
    bool askStep(int step);
    void reverseLoop(const ReverseSource& source, int step);
    // Puts the entry on the output: for the slots its pace gives it on a device with a
    // frame queue (`pacing`), else for one frame period. The run's first picture flushes
    // what the device had queued.
    void show(const ReverseFrame& entry, bool& firstPicture, ReverseOutputPacing* pacing,
              std::chrono::steady_clock::duration period);

    const ReverseParts parts_;
    std::mutex threadMutex_;
    std::thread thread_;
    std::atomic<bool> reversing_{false};
    // The step the operator asked for since the reverse thread last looked; 0 none. The step
    // mutex guards whether the run still takes one, so that none is lost to a run ending.
    std::atomic<int> askedStep_{0};
    std::mutex stepMutex_;
    bool takesSteps_ = false;
};

}  // namespace orvelo::engine
