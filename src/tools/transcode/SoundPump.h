#pragma once

// The sound of a conversion on its own thread: decodes the source's packets, converts them to
// 24-bit PCM at the output's rate and hands the packets to the muxer.

#include "tools/transcode/BoundedQueue.h"
#include "tools/transcode/FfmpegPointers.h"
#include "tools/transcode/TranscodeRun.h"

#include <cstdint>
#include <optional>

namespace orvelo {

struct SoundSetup {
    CodecPtr decoder;
    CodecPtr encoder;
    AVStream* output = nullptr;
    AVRational sourceTimeBase{0, 1};
    std::int64_t origin = 0;  // the source's time zero, in sourceTimeBase
};

// The decoder and the PCM encoder for the source's sound and a stream for it in `movie`;
// none when any of them cannot be set up, and the movie then has no sound.
std::optional<SoundSetup> openSound(const AVStream& source, std::int64_t origin, AVFormatContext& movie);

class SoundPump {
public:
    SoundPump(SoundSetup setup, TranscodeRun& run, BoundedQueue<PacketPtr>& packets, BoundedQueue<PacketPtr>& muxer);

    void run();

private:
    void decode(const AVPacket* packet);
    void convert(AVFrame* decoded);
    void encode(AVFrame* sound);

    SoundSetup setup_;
    TranscodeRun& run_;
    BoundedQueue<PacketPtr>& packets_;
    BoundedQueue<PacketPtr>& muxer_;
    ResamplerPtr resampler_;
    AVChannelLayout conversionLayout_{};
    FramePtr decoded_;
    std::optional<std::int64_t> nextSample_;  // the next output sample's time, in 1/rate
};

}  // namespace orvelo
