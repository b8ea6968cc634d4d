#pragma once

// The picture of a conversion on its own thread: decodes the source's packets, converts each
// picture to the ProRes flavour's pixel format and size, encodes it and hands the packets to
// the muxer, on the source's timing or on a re-timed frame grid.

#include "tools/transcode/BoundedQueue.h"
#include "tools/transcode/FfmpegPointers.h"
#include "tools/transcode/PictureRetiming.h"
#include "tools/transcode/PictureScaler.h"
#include "tools/transcode/TranscodeRun.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace orvelo {

struct PictureSetup {
    CodecPtr decoder;
    CodecPtr encoder;  // opened with the output's size, pixel format and time base
    AVStream* output = nullptr;
    AVRational sourceTimeBase{0, 1};
    std::int64_t origin = 0;         // the source's time zero, in sourceTimeBase
    std::optional<RetimeGrid> grid;  // when re-timing: the encoder's time base is one frame
};

class PicturePump {
public:
    PicturePump(PictureSetup setup, TranscodeRun& run, BoundedQueue<PacketPtr>& packets,
                BoundedQueue<PacketPtr>& muxer);

    // The thread's body: returns at the source's end, on a failure or when the run stopped.
    void run();

private:
    void decode(const AVPacket* packet);
    bool take(AVFrame* decoded);
    std::int64_t presentationOf(const AVFrame& decoded) const;
    bool takeOnGrid(AVFrame* decoded);
    bool writeHeld(std::int64_t repeats);
    FramePtr convert(const AVFrame& source);
    bool encode(AVFrame* picture);

    PictureSetup setup_;
    TranscodeRun& run_;
    BoundedQueue<PacketPtr>& packets_;
    BoundedQueue<PacketPtr>& muxer_;
    PictureScaler scaler_;
    BufferPoolPtr pool_;
    FramePtr decoded_;
    FramePtr held_;                                 // re-timing: the source picture the next output frames carry
    std::optional<std::int64_t> lastPresentation_;  // from the source's zero, in its time base
    std::deque<std::int64_t> durations_;            // of the pictures in the encoder, in order
};

}  // namespace orvelo
