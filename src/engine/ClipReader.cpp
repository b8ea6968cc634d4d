/*
 * Reads one video track as a sequence of converted pictures, each with its time in seconds from
 * the track's start. After create(), start() is called once to position the file, then readNext()
 * until it returns nothing. readNext() draws on receiveNextFrame(), which moves packets from the
 * file into the decoder. status_ links these steps and tells why reading ended, and lastErrorCode_
 * keeps the latest FFmpeg error recorded on the way.
 */
#include "engine/ClipReader.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/ConversionThreads.h"
#include "engine/MediaSource.h"
#include "engine/PictureConverter.h"

namespace orvelo::engine {

void VideoDecoderDeleter::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }

VideoDecoder openVideoDecoder(const AVCodecParameters& parameters) {
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) return nullptr;
    VideoDecoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), &parameters) < 0) return nullptr;
    // Has to be set before avcodec_open2(), which creates the decoder's threads.
    decoder->thread_count = decoderFrameThreadCount();
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

std::unique_ptr<ClipReader> ClipReader::create(const std::string& path, int videoTrackIndex, uint32_t pixelFormat,
                                               std::string& error) {
    auto source = MediaSource::open(path, error);
    if (!source) return nullptr;
    AVFormatContext* context = source->context();
    // The negative case is tested first, since the cast would turn it into a huge index.
    if (videoTrackIndex < 0 || unsigned(videoTrackIndex) >= context->nb_streams) {
        error = "The clip's video track is missing.";
        return nullptr;
    }
    AVStream* track = context->streams[videoTrackIndex];
    VideoDecoder decoder = openVideoDecoder(*track->codecpar);
    if (!decoder) {
        error = "ORVELO cannot decode this clip's video (" + std::string(avcodec_get_name(track->codecpar->codec_id)) +
                ").";
        return nullptr;
    }
    // Only the picture track is read here; other tracks' packets are never demuxed.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (int(i) != videoTrackIndex) context->streams[i]->discard = AVDISCARD_ALL;
    return std::unique_ptr<ClipReader>(new ClipReader(std::move(source), track, std::move(decoder), pixelFormat));
}

// track_ points into the context owned by source_, so the reader keeps the source for as long as
// it uses the track. The two allocations may fail; start() checks for that.
ClipReader::ClipReader(std::unique_ptr<MediaSource> source, AVStream* track, VideoDecoder decoder, uint32_t pixelFormat)
    : source_(std::move(source)), track_(track), decoder_(std::move(decoder)), pixelFormat_(pixelFormat),
      frame_(av_frame_alloc()), packet_(av_packet_alloc()) {}

ClipReader::~ClipReader() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// With a time base of 1/25 and a track starting at 50, timestamp 75 is (75 - 50) / 25 = 1 second.
double ClipReader::secondsOf(int64_t timestamp) const {
    const int64_t origin = track_->start_time == AV_NOPTS_VALUE ? 0 : track_->start_time;
    return double(timestamp - origin) * av_q2d(track_->time_base);
}

double ClipReader::frameDurationSeconds() const {
    // The average rate is preferred, then the stream's base rate, then 25 frames a second. A rate
    // of 30000/1001 gives about 0.0334 seconds.
    const AVRational rate = track_->avg_frame_rate.num > 0 ? track_->avg_frame_rate : track_->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 1.0 / 25.0;
}

bool ClipReader::start(double seconds) {
    // Only an unused reader can start: one already started, finished or cancelled is refused, so
    // reading from another position takes a new reader.
    if (status_ != Status::Unknown || !frame_ || !packet_) return false;
    startSeconds_ = std::max(seconds, 0.0);
    if (startSeconds_ > 0) {
        const int64_t origin = track_->start_time == AV_NOPTS_VALUE ? 0 : track_->start_time;
        // Rounded down so the target does not land after the requested time: 1.5 seconds at 1/25
        // is 37.5 ticks, giving 37, to which the track's origin is added.
        const auto target = origin + int64_t(std::floor(startSeconds_ / av_q2d(track_->time_base)));
        // Backward to the key frame at or before the target; the frames in between are
        // decoded and dropped by readNext().
        const int result = av_seek_frame(source_->context(), track_->index, target, AVSEEK_FLAG_BACKWARD);
        if (result < 0) {
            lastErrorCode_ = result;
            status_ = Status::Failed;
            return false;
        }
        avcodec_flush_buffers(decoder_.get());
    }
    status_ = Status::Reading;
    return true;
}

// Asks the decoder for a picture first and feeds it only when it wants more input. packetPending_
// means something is still to be sent, either packet_ or, once draining_ is set, the null packet
// that tells the decoder no more input follows.
bool ClipReader::receiveNextFrame() {
    while (true) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_);
        if (received >= 0) return true;
        if (received == AVERROR_EOF) {
            status_ = Status::Completed;
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            lastErrorCode_ = received;
            status_ = Status::Failed;
            return false;
        }
        if (!packetPending_ && !draining_) {
            const int read = av_read_frame(source_->context(), packet_);
            if (read < 0) {
                // The end of the file, or a file cut short: the decoder gives what it holds.
                if (read != AVERROR_EOF) lastErrorCode_ = read;
                // From here nothing more is read. A read error takes this path too, so the clip
                // then normally ends as Completed with the error left in lastErrorCode_.
                draining_ = true;
            } else if (packet_->stream_index != track_->index) {
                // The discard flags are a request to the demuxer, so a packet of another track is
                // still checked for and released.
                av_packet_unref(packet_);
                continue;
            }
            packetPending_ = true;
        }
        // Reached when the null packet has already been sent and the decoder still asks for input;
        // ending here keeps the loop from spinning.
        if (!packetPending_) {
            status_ = Status::Completed;
            return false;
        }
        const int sent = avcodec_send_packet(decoder_.get(), draining_ ? nullptr : packet_);
        // Frame threads may finish a picture between the receive and this send; the
        // packet then waits for the next turn instead of being lost.
        if (sent == AVERROR(EAGAIN)) continue;
        // A damaged packet costs its picture, not the clip.
        if (sent < 0 && sent != AVERROR_EOF) lastErrorCode_ = sent;
        // Cleared after a refused packet as well as an accepted one, so a damaged packet is not
        // sent again.
        packetPending_ = false;
        if (!draining_) av_packet_unref(packet_);
    }
}

std::optional<ReadSample> ClipReader::readNext() {
    if (status_ != Status::Reading) return std::nullopt;
    const double frameDuration = frameDurationSeconds();
    while (receiveNextFrame()) {
        const int64_t timestamp =
            frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
        // A frame without any timestamp is given the start time, which keeps it from being dropped
        // below.
        const double seconds = timestamp == AV_NOPTS_VALUE ? startSeconds_ : secondsOf(timestamp);
        // A frame belongs to the range when it is still on screen at the start time.
        if (seconds + frameDuration <= startSeconds_) {
            // At 25 frames a second and a start of 1.01, the frame at 0.96 ends at 1.00 and is
            // dropped. The one at 1.00 lasts until 1.04 and is returned with its own time,
            // slightly before the start.
            av_frame_unref(frame_);
            continue;
        }
        // The converter is reused between frames and rebuilt when it does not accept the current
        // one.
        if (!converter_ || !converter_->accepts(*frame_)) {
            converter_ = PictureConverter::create(frame_->format, frame_->width, frame_->height, pixelFormat_);
            if (!converter_) {
                status_ = Status::Failed;
                av_frame_unref(frame_);
                return std::nullopt;
            }
        }
        ReadSample sample{converter_->convert(*frame_), seconds};
        // Released before the picture is checked, so both outcomes give the decoder's buffer back.
        av_frame_unref(frame_);
        if (!sample.picture) {
            status_ = Status::Failed;
            return std::nullopt;
        }
        return sample;
    }
    return std::nullopt;
}

void ClipReader::cancel() {
    // A reader that has completed or failed keeps that status. After a cancel, start() and
    // readNext() both refuse.
    if (status_ == Status::Reading || status_ == Status::Unknown) status_ = Status::Cancelled;
}

}  // namespace orvelo::engine
