#pragma once

// The emit thread's watch on the clip's source while it waits for frames. When the frame
// queue has run dry and the decoder's work on the next frame (its reads of the clip) has
// not ended for a while, the output stands on a frozen picture: the watch says so once in
// the log and raises the transport's not-responding flag, so that the operator is not
// shown "playing" meanwhile, and lowers it when frames come again. A decoder that is
// merely slow does not take that long over one frame.

#include "engine/base/DecodedFrame.h"

namespace orvelo::engine {

class ClipInformation;
class DecodedFrameQueue;
class PlaybackRun;
class TransportState;

class SourceStallWatch {
public:
    SourceStallWatch(const PlaybackRun& run, TransportState& transport, const ClipInformation& clipInfo);
    // Takes the next item as DecodedFrameQueue::pop does, watching the source while the
    // queue stays dry.
    bool pop(DecodedFrameQueue& queue, DecodedFrame& out);

private:
    void lookAtTheSource();
    void frameCame(const DecodedFrame& item);

    const PlaybackRun& run_;
    TransportState& transport_;
    const ClipInformation& clipInfo_;
};

}  // namespace orvelo::engine
