#pragma once

// The player's frame writers, for the runs that write pictures without owning the player:
// each write keeps the sink, the timecodes, the fades and the monitor in step.

#include <cstddef>
#include <cstdint>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class PlayerFrameWriter {
public:
    // One played frame with its programme audio, silenced as the transport asks; its
    // monitor audio goes to the monitor unless silenced.
    virtual void emitFrameWithAudio(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes,
                                    bool afterSeek, const uint8_t* monitorAudio, size_t monitorBytes,
                                    int monitorLanes) = 0;
    // One picture outside the paced loop; false when it was made for a synthetic clip's
    // generation (0: any) that is no longer current.
    virtual bool emitFrame(const RetainedPixelBuffer& picture, bool flushFirst, int64_t forSynthGeneration) = 0;
    // Puts black of the picture on the output's size and format up in its place and holds
    // it at the current frame; false, the output untouched, without a clip or a picture.
    virtual bool cueBlackOnLoadedClip() = 0;

protected:
    ~PlayerFrameWriter() = default;
};

}  // namespace orvelo::engine
