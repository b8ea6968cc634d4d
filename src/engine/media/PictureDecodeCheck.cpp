#include "engine/media/PictureDecodeCheck.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "engine/base/FfmpegLog.h"
#include "engine/base/FfmpegPointers.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/MediaSource.h"
#include "engine/media/OversizedPictureText.h"

namespace orvelo::engine {

namespace {

// Enough for a first key frame far into a stream cut in the middle of a long group.
constexpr int kPacketsTried = 1000;

bool described(const AVCodecParameters& parameters) {
    return parameters.width > 0 && parameters.height > 0 && parameters.format != AV_PIX_FMT_NONE;
}

// True once a picture of the track decodes from its first packets.
bool firstPictureDecodes(MediaSource& source, int trackIndex) {
    const AVCodecParameters& parameters = *source.context()->streams[trackIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (codec == nullptr) return false;
    CodecContextPointer decoder(avcodec_alloc_context3(codec));
    PacketPointer packet(av_packet_alloc());
    FramePointer frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_parameters_to_context(decoder.get(), &parameters) < 0) return false;
    // On this thread, so that the decoder's complaints are caught.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
    for (int tried = 0; tried < kPacketsTried;) {
        if (av_read_frame(source.context(), packet.get()) < 0) break;
        if (packet->stream_index == trackIndex) {
            ++tried;
            avcodec_send_packet(decoder.get(), packet.get());
            if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) return true;
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    return avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
}

}  // namespace

std::string undecodablePicturesReason(const std::string& path, const AVStream& track, const std::atomic<bool>* giveUp) {
    if (described(*track.codecpar)) return {};
    std::string error;
    const std::unique_ptr<MediaSource> source = MediaSource::open(path, error, kMediaOpenTimeLimit, giveUp);
    if (!source) return error;
    if (unsigned(track.index) >= source->context()->nb_streams) return {};
    // The decoders give a size they refuse other names ("width is not set"): the size says more.
    if (const std::optional<PictureSize>& refused = source->refusedPictureSize())
        return oversizedPictureText(path, *refused);
    const FfmpegErrorCapture capture;
    const PictureSizeRefusals sizeRefusals;
    if (firstPictureDecodes(*source, track.index)) return {};
    if (sizeRefusals.first()) return oversizedPictureText(path, *sizeRefusals.first());
    if (source->timedOut()) return source->notRespondingText();
    const std::string why = capture.firstError().empty() ? "no picture came out of it" : capture.firstError();
    return "The pictures of \u201c" + fileNameOfPath(path) + "\u201d cannot be decoded (" + why +
           "). The file may be damaged or in a form ORVELO cannot play; transcode it, or replace it.";
}

}  // namespace orvelo::engine
