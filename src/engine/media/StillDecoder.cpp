#include "engine/media/StillDecoder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "engine/media/MediaProbe.h"
#include "engine/media/MediaSource.h"
#include "engine/media/OversizedPictureText.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

using AllocatePicture = int (*)(AVCodecContext*, AVFrame*, int);

std::string tooLargeText(const std::string& path, int32_t width, int32_t height) {
    return log::format(
        "%s is too large: %d \u00d7 %d pixels, the limit is %lld megapixels. Scale it down (the output's size is "
        "enough) and add the smaller copy.",
        quotedFileName(path).c_str(), int(width), int(height), static_cast<long long>(kStillPixelLimit / 1'000'000));
}

// The track's packets in file order, each kept once read, so that a second decoder can
// start again from the first.
class TrackPackets {
public:
    TrackPackets(MediaSource& source, int track) : source_(source), track_(track) {}

    // The packet at `position`, read when not read yet; null past the track's end or a failed read.
    const AVPacket* at(size_t position) {
        while (packets_.size() <= position && !ended_) readNext();
        return position < packets_.size() ? packets_[position].get() : nullptr;
    }

private:
    void readNext() {
        PacketPointer packet(av_packet_alloc());
        while (packet && av_read_frame(source_.context(), packet.get()) >= 0) {
            if (packet->stream_index == track_) {
                packets_.push_back(std::move(packet));
                return;
            }
            av_packet_unref(packet.get());
        }
        ended_ = true;
    }

    MediaSource& source_;
    int track_;
    std::vector<PacketPointer> packets_;
    bool ended_ = false;
};

// What the image's header says, noted by the decoder's first request for a picture.
struct Header {
    int32_t width = 0;
    int32_t height = 0;
    AVRational aspect{0, 1};

    bool known() const { return width > 0 && height > 0; }
};

// Notes the size of the picture the decoder asks for and refuses it: the header is read,
// no pixel is allocated.
int noteHeaderAndRefuse(AVCodecContext* decoder, AVFrame* frame, int /*flags*/) {
    auto* header = static_cast<Header*>(decoder->opaque);
    if (!header->known()) *header = {frame->width, frame->height, frame->sample_aspect_ratio};
    return AVERROR(ERANGE);
}

// Allocates a picture within the limit; a later picture of the file may claim a larger size.
int allocateWithinLimit(AVCodecContext* decoder, AVFrame* frame, int flags) {
    if (int64_t(frame->width) * frame->height > kStillPixelLimit) return AVERROR(ERANGE);
    return avcodec_default_get_buffer2(decoder, frame, flags);
}

CodecContextPointer openDecoder(const AVStream& track, int shrinkSteps, AllocatePicture allocate, void* opaque) {
    const AVCodec* codec = avcodec_find_decoder(track.codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    CodecContextPointer decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), track.codecpar) < 0) return nullptr;
    // One picture: the decoder's own threads would gain nothing.
    decoder->thread_count = 1;
    decoder->lowres = std::min(shrinkSteps, int(codec->max_lowres));
    decoder->get_buffer2 = allocate;
    decoder->opaque = opaque;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

// Feeds the track's packets, from the first, until the decoder gives a picture in `frame`
// (true) or `enough()` says to stop, a packet is refused for good or the data ends.
template <typename Enough>
bool decodeFirstPicture(AVCodecContext& decoder, TrackPackets& packets, AVFrame& frame, Enough enough) {
    size_t next = 0;
    while (true) {
        const int received = avcodec_receive_frame(&decoder, &frame);
        if (received >= 0) return true;
        if (received != AVERROR(EAGAIN) || enough()) return false;
        // At the end a null packet drains the decoder; its next answer is the end.
        if (avcodec_send_packet(&decoder, packets.at(next)) != AVERROR(EAGAIN)) ++next;
        if (enough()) return false;
    }
}

// How many halvings the decoder may apply while decoding: as many as still leave a stored
// pixel for each pixel the image fills in the raster, whichever way up it stands (its
// orientation is known only once it is decoded).
int shrinkStepsFor(const Header& header, int32_t fillWidth, int32_t fillHeight) {
    const double aspect = header.aspect.num > 0 && header.aspect.den > 0 ? av_q2d(header.aspect) : 1.0;
    const double shownWidth = header.width * aspect;
    const double upright = std::min(fillWidth / shownWidth, double(fillHeight) / header.height);
    const double turned = std::min(double(fillWidth) / header.height, fillHeight / shownWidth);
    // Shown pixels per stored pixel, per side of the stored picture.
    const double needed = std::max(upright, turned) * std::max(aspect, 1.0);
    int steps = 0;
    while (steps < 3 && needed * double(2 << steps) <= 1.0) ++steps;
    return steps;
}

std::string describeFailure(const MediaSource& source, const std::string& path) {
    return source.timedOut() ? source.notRespondingText() : unreadableStillText(path);
}

}  // namespace

std::string unreadableStillText(const std::string& path) {
    return quotedFileName(path) +
           " is not a picture ORVELO can read; it may be damaged, incomplete or of an unsupported kind.";
}

namespace {

// What the image's header says, read from an opened file; `error` says why there is no
// sound header (an empty, unreadable, silent or over-limit image).
struct HeaderReading {
    std::unique_ptr<MediaSource> source;
    const AVStream* track = nullptr;
    std::unique_ptr<TrackPackets> packets;
    FramePointer frame;  // a picture the header's decoder handed out of its own, if any
    Header header;
    std::string error;
};

HeaderReading readHeader(const std::string& path) {
    HeaderReading reading;
    std::error_code sizeError;
    if (std::filesystem::is_regular_file(path, sizeError) && std::filesystem::file_size(path, sizeError) == 0) {
        reading.error = quotedFileName(path) + " is empty; it holds no picture.";
        return reading;
    }
    reading.source = MediaSource::open(path, reading.error, mediaReadTimeLimit(), nullptr, StreamProbe::HeaderOnly);
    if (!reading.source) return reading;
    const std::vector<AVStream*> tracks = reading.source->videoTracks();
    reading.frame.reset(av_frame_alloc());
    if (tracks.empty() || !reading.frame) {
        reading.error = unreadableStillText(path);
        return reading;
    }
    reading.track = tracks.front();
    reading.packets = std::make_unique<TrackPackets>(*reading.source, reading.track->index);

    Header& header = reading.header;
    // A size beyond what the decoder can hold ends its read of the header without one.
    const PictureSizeRefusals sizeRefusals;
    const CodecContextPointer headerReader = openDecoder(*reading.track, 0, noteHeaderAndRefuse, &header);
    // A decoder that hands out a picture of its own without asking gives its size that way.
    if (headerReader &&
        decodeFirstPicture(*headerReader, *reading.packets, *reading.frame, [&] { return header.known(); }))
        header = {reading.frame->width, reading.frame->height, reading.frame->sample_aspect_ratio};
    if (!header.known() && sizeRefusals.first()) {
        const PictureSize refused = *sizeRefusals.first();
        if (int64_t(refused.width) * refused.height <= kStillPixelLimit) {
            reading.error = oversizedPictureText(path, refused);
            return reading;
        }
        // Above the still's own limit: refused as any such still is, its size known.
        header = {int32_t(refused.width), int32_t(refused.height), {0, 1}};
    }
    if (!header.known()) {
        reading.error = describeFailure(*reading.source, path);
        return reading;
    }
    if (int64_t(header.width) * header.height > kStillPixelLimit) {
        log::line("STILL", log::format("refused '%s': %d x %d pixels, above the limit", path.c_str(), int(header.width),
                                       int(header.height)));
        reading.error = tooLargeText(path, header.width, header.height);
    }
    return reading;
}

}  // namespace

StillHeader readStillHeader(const std::string& path) {
    HeaderReading reading = readHeader(path);
    return {reading.header.width, reading.header.height, std::move(reading.error)};
}

DecodedStill decodeStill(const std::string& path, int32_t fillWidth, int32_t fillHeight) {
    DecodedStill still;
    HeaderReading reading = readHeader(path);
    if (!reading.error.empty()) {
        still.error = std::move(reading.error);
        return still;
    }
    const Header& header = reading.header;
    FramePointer& frame = reading.frame;
    if (!frame->data[0]) {
        const int steps = shrinkStepsFor(header, std::max(fillWidth, 1), std::max(fillHeight, 1));
        const CodecContextPointer decoder = openDecoder(*reading.track, steps, allocateWithinLimit, nullptr);
        if (!decoder || !decodeFirstPicture(*decoder, *reading.packets, *frame, [] { return false; })) {
            still.error = describeFailure(*reading.source, path);
            return still;
        }
    }
    if (frame->width < 1 || frame->height < 1) {
        still.error = unreadableStillText(path);
        return still;
    }
    still.picture = std::move(frame);
    still.width = header.width;
    still.height = header.height;
    return still;
}

}  // namespace orvelo::engine
