/*
 * Joins a demuxer, an FFmpeg decoder and a PictureConverter into one forward reader of a single
 * video track. The factory functions end in readThrough(), which checks the track and opens the
 * decoder; start() or restart() then positions it, and readNext() or skipNext() pull pictures
 * through receiveNextFrame(). One frame and one packet are reused for the whole run, so each path
 * releases them before their next use. The status gates the calls: a start needs Unknown, reading
 * needs Reading, and a failed or cancelled reader cannot be started again.
 */
#include "engine/media/ClipReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/media/MediaSource.h"
#include "engine/picture/ConversionThreads.h"
#include "engine/picture/PictureConverter.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// A decoder's failure on what the file holds, as opposed to one of the machine (memory)
// or of the read itself: the picture is lost, the decoder goes on with the next packet.
bool isDamagedData(int code) { return code != AVERROR(ENOMEM) && code != AVERROR_EXIT; }

// More than a flush of every frame thread can hand back.
constexpr int kMaxFailuresWithoutInput = 256;

// Gives null at whichever step fails. The context is owned from its allocation on, so an early
// return frees it.
VideoDecoder openDecoder(const AVCodecParameters& parameters, int threadCount, bool slicesWhenIntraOnly) {
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) return nullptr;
    VideoDecoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), &parameters) < 0) return nullptr;
    // Threads are set up inside avcodec_open2(), so the count and the type must both be set before
    // it.
    decoder->thread_count = threadCount;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
    const bool intraOnly = descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
    // Frame threads hold pictures back: with 8 of them, up to 7 further packets go in before the
    // first picture comes out. A codec that lacks slice threads keeps FFmpeg's default thread
    // type.
    if (slicesWhenIntraOnly && intraOnly && (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) != 0)
        decoder->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

}  // namespace

void VideoDecoderDeleter::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }

VideoDecoder openVideoDecoder(const AVCodecParameters& parameters, bool slicesWhenIntraOnly) {
    return openDecoder(parameters, decoderFrameThreadCount(), slicesWhenIntraOnly);
}

// The decoder is a temporary, closed again before the answer is returned.
bool videoDecoderOpens(const AVCodecParameters& parameters) { return openDecoder(parameters, 1, false) != nullptr; }

std::unique_ptr<ClipReader> ClipReader::create(const std::string& path, int videoTrackIndex, uint32_t pixelFormat,
                                               std::string& error, const std::atomic<bool>* giveUp) {
    std::shared_ptr<MediaSource> source = MediaSource::open(path, error, kMediaOpenTimeLimit, giveUp);
    if (!source) return nullptr;
    return readThrough(std::move(source), videoTrackIndex, pixelFormat, error, giveUp);
}

std::unique_ptr<ClipReader> ClipReader::createForShortReads(const std::string& path, int videoTrackIndex,
                                                            uint32_t pixelFormat, std::string& error,
                                                            const std::atomic<bool>* giveUp) {
    std::shared_ptr<MediaSource> source = MediaSource::open(path, error, kMediaOpenTimeLimit, giveUp);
    if (!source) return nullptr;
    return readThrough(std::move(source), videoTrackIndex, pixelFormat, error, giveUp, true);
}

// The claim decides the route: the first caller reads through `opened` itself, a later one gets a
// demuxer of its own on the same path.
std::unique_ptr<ClipReader> ClipReader::create(const std::shared_ptr<MediaSource>& opened, int videoTrackIndex,
                                               uint32_t pixelFormat, std::string& error,
                                               const std::atomic<bool>* giveUp) {
    if (!opened) {
        error = "No file was given to open.";
        return nullptr;
    }
    // Two readers on one demuxer would pull packets from under each other.
    if (!opened->claimForReader()) return create(opened->path(), videoTrackIndex, pixelFormat, error, giveUp);
    // This route opens no file, so a text left in the caller's string would otherwise survive a
    // successful call.
    error.clear();
    return readThrough(opened, videoTrackIndex, pixelFormat, error, giveUp);
}

std::unique_ptr<ClipReader> ClipReader::readThrough(std::shared_ptr<MediaSource> source, int videoTrackIndex,
                                                    uint32_t pixelFormat, std::string& error,
                                                    const std::atomic<bool>* giveUp, bool slicesWhenIntraOnly) {
    source->giveUpWhen(giveUp);
    AVFormatContext* context = source->context();
    // With 2 streams only the indexes 0 and 1 pass. A negative index is refused before the cast to
    // unsigned.
    if (videoTrackIndex < 0 || unsigned(videoTrackIndex) >= context->nb_streams) {
        error = "The clip's video track is missing.";
        return nullptr;
    }
    AVStream* track = context->streams[videoTrackIndex];
    VideoDecoder decoder = openVideoDecoder(*track->codecpar, slicesWhenIntraOnly);
    if (!decoder) {
        error = "ORVELO cannot decode this clip's video (" + std::string(avcodec_get_name(track->codecpar->codec_id)) +
                ").";
        return nullptr;
    }
    // Only the picture track is read here; other tracks' packets are never demuxed.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (int(i) != videoTrackIndex) context->streams[i]->discard = AVDISCARD_ALL;
    // The track pointer belongs to the demuxer's context, so it stays valid only because the
    // reader shares ownership of the source. The constructor is private, which rules out
    // make_unique.
    return std::unique_ptr<ClipReader>(new ClipReader(std::move(source), track, std::move(decoder), pixelFormat));
}

// Either allocation may come back null; nothing is reported here, start() refuses to run instead.
ClipReader::ClipReader(std::shared_ptr<MediaSource> source, AVStream* track, VideoDecoder decoder, uint32_t pixelFormat)
    : source_(std::move(source)), track_(track), decoder_(std::move(decoder)), pixelFormat_(pixelFormat),
      frame_(av_frame_alloc()), packet_(av_packet_alloc()) {}

ClipReader::~ClipReader() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// Timestamps count from the container's own origin, which need not be 0. With a time base of
// 1/90000 and a start time of 126000, timestamp 216000 gives 90000 / 90000 = 1.0 second.
double ClipReader::secondsOf(int64_t timestamp) const {
    const int64_t origin = track_->start_time == AV_NOPTS_VALUE ? 0 : track_->start_time;
    return double(timestamp - origin) * av_q2d(track_->time_base);
}

int64_t ClipReader::frameTimestamp() const {
    return frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
}

// A picture without a timestamp is taken to lie at the start time. A seek that meets one therefore
// counts as landed in time, and the range test in readNext() keeps it.
double ClipReader::secondsOfFrame() const {
    const int64_t timestamp = frameTimestamp();
    return timestamp == AV_NOPTS_VALUE ? startSeconds_ : secondsOf(timestamp);
}

double ClipReader::frameDurationSeconds() const {
    const AVRational rate = track_->avg_frame_rate.num > 0 ? track_->avg_frame_rate : track_->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 1.0 / 25.0;
}

void ClipReader::giveUpWhen(const std::atomic<bool>* giveUp) { source_->giveUpWhen(giveUp); }

// Leaves this reader without a converter; a later readNext() would make a new one.
std::unique_ptr<PictureConverter> ClipReader::takeConverter() { return std::move(converter_); }

// A converter already in use wins. One that is not taken over is destroyed with the parameter.
void ClipReader::reuseConverter(std::unique_ptr<PictureConverter> converter) {
    if (!converter_ && converter && converter->targetFormat() == pixelFormat_) converter_ = std::move(converter);
}

// The count rises before the seam is asked, so the first call is number 1. A stall is resolved
// here into None or Fail, so callers never receive Stall.
ReaderFault ClipReader::injectedFault(ReaderCall call, int64_t& callCount) {
    const ReaderFaultAction action = reader_faults::consult(call, source_->path(), source_->faultNumber(), ++callCount);
    if (action.fault != ReaderFault::Stall) return action.fault;
    // A stall stands for media that stopped answering: the read's time limit applies.
    source_->beginTimedCall();
    const bool answered = reader_faults::stall(action.stall, [this] { return source_->interruptRequested(); });
    // Sets the status, and on a timeout the error code, before Fail is returned. The callers
    // therefore check the status before they write an error of their own.
    if (!answered) endInterruptedRead();
    source_->endTimedCall();
    return answered ? ReaderFault::None : ReaderFault::Fail;
}

// A cancellation sets no error code. The time-out mark is never cleared, which holds because
// restart() refuses a failed reader.
void ClipReader::endInterruptedRead() {
    if (!source_->timedOut()) {
        status_ = Status::Cancelled;
        return;
    }
    log::line("DECODER", source_->describeUnansweredRead());
    lastErrorCode_ = AVERROR(ETIMEDOUT);
    ranOutOfTime_ = true;
    status_ = Status::Failed;
}

bool ClipReader::start(double seconds) {
    if (status_ != Status::Unknown || !frame_ || !packet_) return false;
    // No seek is forced: nothing has been read yet, so a start at 0 simply takes the first
    // packets.
    return startAt(seconds, false);
}

// A completed reader may start again because the seek flushes the decoder, which makes a drained
// one accept packets once more.
bool ClipReader::restart(double seconds) {
    if (status_ != Status::Reading && status_ != Status::Completed) return false;
    // startAt() takes Unknown to mean that no failure is recorded yet, so an injected failure
    // knows whether to set its own code.
    status_ = Status::Unknown;
    // Even to the track's start: the last run left the demuxer and decoder elsewhere.
    return startAt(seconds, true);
}

std::optional<double> ClipReader::restartAtKeyFrame(double seconds) {
    if (!restart(seconds)) return std::nullopt;
    // The held picture is the first decoded after the seek: the key frame.
    if (frameHeld_) startSeconds_ = std::min(startSeconds_, secondsOfFrame());
    return startSeconds_;
}

// Answers from the codec's description, not from the packets: an H.264 file made of key frames
// alone still gives false.
bool ClipReader::intraOnly() const {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(track_->codecpar->codec_id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
}

bool ClipReader::startAt(double seconds, bool seekToStart) {
    if (reader_faults::installed()) {
        switch (injectedFault(ReaderCall::Start, startCalls_)) {
        case ReaderFault::None:
        case ReaderFault::Stall: break;
        case ReaderFault::Refuse:
            lastErrorCode_ = AVERROR(EINVAL);
            status_ = Status::Failed;
            return false;
        case ReaderFault::Fail:
            // A stall that was interrupted has already left its status and code, which must not be
            // replaced by a plain I/O error.
            if (status_ == Status::Unknown) lastErrorCode_ = AVERROR(EIO);
            status_ = Status::Failed;
            return false;
        // Counts as a successful start of an empty track: the first readNext() then gives nullopt.
        case ReaderFault::EndEarly: status_ = Status::Completed; return true;
        }
    }
    // Set before the seek, because secondsOfFrame() falls back on it while the landing is judged.
    startSeconds_ = std::max(seconds, 0.0);
    if ((startSeconds_ > 0 || seekToStart) && !seekToLandBy(startSeconds_)) {
        status_ = Status::Failed;
        return false;
    }
    status_ = Status::Reading;
    return true;
}

// Moves the demuxer to a point at or before `seconds` and empties the decoder. Zero and negative
// times both mean the beginning, which seekToLandBy() relies on when its aim drops below 0.
bool ClipReader::seekBackTo(double seconds) {
    AVFormatContext* context = source_->context();
    const int64_t origin = track_->start_time == AV_NOPTS_VALUE ? 0 : track_->start_time;
    int result = 0;
    if (seconds > 0) {
        // Rounded down so that the aim is never later than asked: 1.5 seconds at a time base of
        // 1/25 is 37.5 ticks and becomes 37, counted from the track's origin.
        const auto target = origin + int64_t(std::floor(seconds / av_q2d(track_->time_base)));
        result = av_seek_frame(context, track_->index, target, AVSEEK_FLAG_BACKWARD);
    } else if (!(context->iformat->flags & AVFMT_NO_BYTE_SEEK)) {
        // The file's first byte: containers without an index cannot land later than that.
        result = av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE);
    } else {
        // For formats that forbid byte seeks, the track's first timestamp is the earliest aim.
        result = av_seek_frame(context, track_->index, origin, AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0) {
        // Stored first, so that a timeout can replace it with the more telling code.
        lastErrorCode_ = result;
        // The seek's reads got no answer, or were given up.
        if (source_->readGaveUp()) endInterruptedRead();
        return false;
    }
    // Drops the reference pictures of the old position, and ends the drained state that would
    // refuse new packets.
    avcodec_flush_buffers(decoder_.get());
    // A packet or picture still held belongs to the position left behind.
    av_packet_unref(packet_);
    av_frame_unref(frame_);
    frameHeld_ = false;
    // Left set, this would make the next turn send a flush instead of reading from the new
    // position.
    draining_ = false;
    packetPending_ = false;
    return true;
}

// The step back doubles with each miss: for a target of 10 seconds the aims are 10, 9, 8, 6, 2 and
// -6, the last being the file's beginning. That bounds the number of seeks, and when even the
// beginning yields no picture the answer is false.
bool ClipReader::seekToLandBy(double target) {
    // How much further back each retry aims, in seconds, until the clip's start.
    double back = 0;
    while (true) {
        const double aim = target - back;
        if (!seekBackTo(aim)) return false;
        if (receiveNextFrame()) {
            // From the beginning any picture is accepted, even one after the target, since nothing
            // earlier exists.
            if (secondsOfFrame() <= target || aim <= 0) {
                frameHeld_ = true;
                return true;
            }
            av_frame_unref(frame_);
        } else if (status_ == Status::Failed || status_ == Status::Cancelled || aim <= 0) {
            return false;
        }
        // Landed after the target, or past the end: further back.
        status_ = Status::Unknown;
        back = back == 0 ? 1 : back * 2;
    }
}

// Only the flag is cleared; the picture stays in frame_, so the reading loops treat it as one just
// decoded. Without this step the next receive would overwrite it.
bool ClipReader::takeHeldFrame() {
    if (!frameHeld_) return false;
    frameHeld_ = false;
    return true;
}

// Asks the decoder first and feeds it only when it wants input, so that pictures it already holds
// come out before more is read. True means frame_ is filled; false means the status has become
// Completed, Failed or Cancelled.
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
            // Each failure costs a packet; a decoder that keeps failing without being
            // given any is broken, not reading past damage.
            if (isDamagedData(received) && ++failuresSinceSend_ <= kMaxFailuresWithoutInput) {
                unreadable_.note(received);
                continue;
            }
            status_ = Status::Failed;
            return false;
        }
        // A packet the decoder turned away is still waiting in packet_, and reading another would
        // overwrite it.
        if (!packetPending_ && !draining_) {
            source_->beginTimedCall();
            const int read = source_->readPacketPastDamage(packet_, unreadable_);
            const bool interrupted = (read < 0 && source_->interruptRequested()) || source_->readGaveUp();
            source_->endTimedCall();
            if (interrupted) {
                // A read can deliver a packet and still count as given up; that packet is
                // released, not decoded.
                if (read >= 0) av_packet_unref(packet_);
                endInterruptedRead();
                return false;
            }
            if (read < 0) {
                // The end of the file, or a file cut short: the decoder gives what it holds.
                if (read != AVERROR_EOF) lastErrorCode_ = read;
                // From here on a single null packet is sent and the loop only receives, until the
                // decoder reports its end.
                draining_ = true;
            } else if (packet_->stream_index != track_->index) {
                av_packet_unref(packet_);
                continue;
            }
            packetPending_ = true;
        }
        // The flush went out earlier and the decoder still asks for input. There is none left, so
        // the track ends here.
        if (!packetPending_) {
            status_ = Status::Completed;
            return false;
        }
        const int sent = avcodec_send_packet(decoder_.get(), draining_ ? nullptr : packet_);
        // Any answer but "try again" means the decoder took its turn at the input, so the run of
        // failures starts over.
        if (sent != AVERROR(EAGAIN)) failuresSinceSend_ = 0;
        // Frame threads may finish a picture between the receive and this send; the
        // packet then waits for the next turn instead of being lost.
        if (sent == AVERROR(EAGAIN)) continue;
        // A damaged packet costs its picture, not the clip.
        if (sent < 0 && sent != AVERROR_EOF) {
            lastErrorCode_ = sent;
            unreadable_.note(sent);
        }
        packetPending_ = false;
        if (!draining_) av_packet_unref(packet_);
    }
}

// Pictures before the start are decoded and dropped, since later ones may refer to them. The first
// one in range is converted and returned.
std::optional<ReadSample> ClipReader::readNext() {
    if (status_ != Status::Reading) return std::nullopt;
    if (reader_faults::installed()) {
        switch (injectedFault(ReaderCall::Read, readCalls_)) {
        case ReaderFault::None:
        case ReaderFault::Stall: break;
        // The status stays Reading, so the caller may try again.
        case ReaderFault::Refuse: return std::nullopt;
        case ReaderFault::Fail:
            if (status_ == Status::Reading) {
                lastErrorCode_ = AVERROR(EIO);
                status_ = Status::Failed;
            }
            return std::nullopt;
        case ReaderFault::EndEarly: status_ = Status::Completed; return std::nullopt;
        }
    }
    const double frameDuration = frameDurationSeconds();
    while (takeHeldFrame() || receiveNextFrame()) {
        // At 25 fps with a start of 2.01, the picture at 1.96 ends at 2.00 and is dropped, while
        // the one at 2.00 lasts until 2.04 and is the first handed out.
        const double seconds = secondsOfFrame();
        // A frame belongs to the range when it is still on screen at the start time.
        if (seconds + frameDuration <= startSeconds_) {
            av_frame_unref(frame_);
            continue;
        }
        // Checked for each picture because size or pixel layout can change within a track.
        if (!converter_ || !converter_->accepts(*frame_)) {
            converter_ = PictureConverter::create(frame_->format, frame_->width, frame_->height, pixelFormat_);
            if (!converter_) {
                status_ = Status::Failed;
                av_frame_unref(frame_);
                return std::nullopt;
            }
        }
        // Must come before the frame is released: both the conversion and the timestamp test still
        // read it.
        ReadSample sample{converter_->convert(*frame_), seconds, frameTimestamp() != AV_NOPTS_VALUE};
        av_frame_unref(frame_);
        if (!sample.picture) {
            status_ = Status::Failed;
            return std::nullopt;
        }
        return sample;
    }
    return std::nullopt;
}

// Applies the same range test as readNext(), so one skip stands for exactly one picture. It does
// not ask the fault seam, so numbered read faults count only readNext() calls.
bool ClipReader::skipNext() {
    if (status_ != Status::Reading) return false;
    const double frameDuration = frameDurationSeconds();
    while (takeHeldFrame() || receiveNextFrame()) {
        const bool beforeStart = secondsOfFrame() + frameDuration <= startSeconds_;
        av_frame_unref(frame_);
        if (!beforeStart) return true;
    }
    return false;
}

UnreadableData ClipReader::takeUnreadable() { return std::exchange(unreadable_, UnreadableData{}); }

// A reader that has completed or failed keeps that result. The status is a plain field, so this
// belongs on the reading thread; another thread stops a read through the give-up flag.
void ClipReader::cancel() {
    if (status_ == Status::Reading || status_ == Status::Unknown) status_ = Status::Cancelled;
}

}  // namespace orvelo::engine
