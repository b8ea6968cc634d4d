#pragma once

// One decoded frame on its way from the decoder thread to the emit thread: the picture,
// the frame's programme and monitor audio and its timecodes. Moved, never copied. The
// audio vectors of a spent frame travel back through the queue to be filled again, so
// that steady play allocates no audio storage.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

struct DecodedFrame {
    enum class Kind : int32_t {
        Frame = 0,
        // The first frame after the reader restarted at the loop's start.
        LoopRestart = 1,
        // The first frame after a seek was served: the seek's landing frame.
        AfterSeek = 2,
        // End of the clip with a next clip pre-rolled.
        EndWithNextClip = 3,
        // End of the clip with no next clip.
        EndOfClip = 4,
    };

    DecodedFrame() = default;
    DecodedFrame(DecodedFrame&&) noexcept = default;
    DecodedFrame& operator=(DecodedFrame&&) noexcept = default;
    DecodedFrame(const DecodedFrame&) = delete;
    DecodedFrame& operator=(const DecodedFrame&) = delete;

    static DecodedFrame endMarker(Kind kind) {
        DecodedFrame marker;
        marker.kind = kind;
        return marker;
    }
    bool isEndMarker() const { return kind == Kind::EndWithNextClip || kind == Kind::EndOfClip; }
    // Back to a new frame's values, the picture released; the audio vectors are emptied
    // but keep their storage.
    void resetKeepingStorage();

    Kind kind = Kind::Frame;
    // The generation the frame was decoded under; older ordinary frames are stale.
    int64_t generation = 0;
    RetainedPixelBuffer picture;
    // Interleaved signed 32-bit PCM, 16 channels, 48 kHz.
    std::vector<uint8_t> audio;
    // The same frame's audio for the monitor output, monitorLanes channels.
    std::vector<uint8_t> monitorAudio;
    int32_t monitorLanes = 2;
    int64_t frameNumber = 0;
    // Hours, minutes, seconds, frames.
    std::array<int32_t, 4> sdiTimecode{};
    std::array<int32_t, 4> analogLtcTimecode{};
    bool sdiDropFrame = false;
    bool analogLtcDropFrame = false;
};

}  // namespace orvelo::engine
