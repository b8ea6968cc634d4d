/*
 * Turns one source file into a ProRes movie with a small chain of threads. `transcodeMovie` first
 * opens the source, then sets up decoder, encoder, output streams and timecode, all before the
 * header is written, because the header fixes what the movie contains. After that `readPackets`
 * feeds compressed packets to a picture pump and, if there is sound, a sound pump, and the calling
 * thread writes what both produce. Bounded queues link the stages, and one `TranscodeRun` is
 * shared by them all for stopping and for the failure to report. Only after the threads are joined
 * are the trailer and the description edits written.
 */
#include "tools/transcode/TranscodePipeline.h"

#include "tools/transcode/BoundedQueue.h"
#include "tools/transcode/FdOutput.h"
#include "tools/transcode/FfmpegPointers.h"
#include "tools/transcode/MovieDescriptionEdits.h"
#include "tools/transcode/MovieTimecode.h"
#include "tools/transcode/PicturePump.h"
#include "tools/transcode/PictureRetiming.h"
#include "tools/transcode/SoundPump.h"
#include "tools/transcode/TranscodeRun.h"
#include "tools/transcode/TranscodeSource.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <variant>

namespace orvelo {

namespace {

// Frees the context and its streams but not `pb`, which belongs to the `FdOutput` in
// `transcodeMovie`.
struct OutputFree {
    void operator()(AVFormatContext* output) const { avformat_free_context(output); }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// Compressed source packets waiting for their decoder: a few dozen keep the decoders busy
// without holding much; finished ProRes pictures waiting for the muxer are large.
constexpr std::size_t kPictureBacklog = 32;
constexpr std::size_t kSoundBacklog = 64;
constexpr std::size_t kMuxBacklog = 16;

// Cover art is stored as a video stream too, so attached pictures are passed over; a sound file
// with a cover has no picture here. A `tag` of 0 accepts any codec tag. Null when nothing matches.
const AVStream* firstStream(const AVFormatContext& input, AVMediaType type, std::uint32_t tag = 0) {
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
        if (stream->codecpar->codec_type != type || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        if (tag && stream->codecpar->codec_tag != tag) continue;
        return stream;
    }
    return nullptr;
}

// The source's time zero, in `stream`'s time base: where the source's streams start, never
// before 0 (a sound's priming samples start before the picture).
std::int64_t origin(const AVFormatContext& input, const AVStream& stream) {
    // `start_time` counts microseconds. A source that starts at 500000 gives 12000 in a time base
    // of 1/24000; an unknown or negative start gives 0.
    if (input.start_time == AV_NOPTS_VALUE || input.start_time <= 0) return 0;
    return av_rescale_q(input.start_time, AV_TIME_BASE_Q, stream.time_base);
}

// The stream's own length comes first, then the container's, then zero. A duration of 240240 in a
// time base of 1/24000 becomes 240240/24000, or 10.01 s, with no rounding.
MediaTime trackDuration(const AVFormatContext& input, const AVStream& stream) {
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return {stream.duration * stream.time_base.num, stream.time_base.den};
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0) return {input.duration, AV_TIME_BASE};
    return {0, 1};
}

double nominalFrameRate(const AVStream& stream) {
    // An unknown rate is 0/0, which `av_q2d` would turn into NaN; it is reported as 0.0.
    const AVRational rate = stream.avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

CodecPtr openPictureDecoder(const AVStream& source) {
    const AVCodec* codec = avcodec_find_decoder(source.codecpar->codec_id);
    if (!codec) return nullptr;
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), source.codecpar) < 0) return nullptr;
    decoder->pkt_timebase = source.time_base;
    // Zero lets FFmpeg choose the number of threads. With frame threads the decoder hands pictures
    // out late, so the last ones come only when it is drained.
    decoder->thread_count = 0;
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

// The first character goes into the lowest byte: "abcd" gives 0x64636261. The code must have at
// least four characters, as no length is checked.
std::uint32_t tag(std::string_view code) { return MKTAG(code[0], code[1], code[2], code[3]); }

// The ProRes encoder for the flavour at the written size, timed by the re-timed frame or by
// the source's own time base.
CodecPtr openPictureEncoder(const AVStream& source, TranscodePreset preset, int width, int height,
                            const std::optional<MediaTime>& retimedFrame) {
    // Asked for by name because FFmpeg has more than one ProRes encoder, and the "profile" option
    // set below is looked up in this one's private options.
    const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
    if (!codec) return nullptr;
    CodecPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) return nullptr;
    const ProResEncoding encoding = proResEncoding(preset);
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = av_get_pix_fmt(std::string(encoding.pixelFormat).c_str());
    encoder->sample_aspect_ratio = source.codecpar->sample_aspect_ratio;
    encoder->color_primaries = source.codecpar->color_primaries;
    encoder->color_trc = source.codecpar->color_trc;
    encoder->colorspace = source.codecpar->color_space;
    // One tick is one frame: a frame of 1001/24000 s gives that time base and a rate of
    // 24000/1001, so successive pictures are numbered 0, 1, 2. Otherwise the source's time base is
    // kept and its timestamps need no rounding.
    if (retimedFrame) {
        encoder->time_base = AVRational{int(retimedFrame->value), retimedFrame->timeScale};
        encoder->framerate = AVRational{retimedFrame->timeScale, int(retimedFrame->value)};
    } else {
        encoder->time_base = source.time_base;
        encoder->framerate = source.avg_frame_rate.num > 0 ? source.avg_frame_rate : source.r_frame_rate;
    }
    encoder->thread_count = 0;
    encoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    encoder->codec_tag = tag(encoding.codecTag);
    av_opt_set_int(encoder->priv_data, "profile", encoding.profile, 0);
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return nullptr;
    // Set again because opening an encoder may put its own tag into the context, and
    // `addPictureStream` copies the tag from there into the movie.
    encoder->codec_tag = tag(encoding.codecTag);
    return encoder;
}

// The picture's stream in the movie, turned as the source's picture is.
AVStream* addPictureStream(AVFormatContext& movie, const AVCodecContext& encoder, const AVStream& source) {
    AVStream* stream = avformat_new_stream(&movie, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) return nullptr;
    // Only a wish: `avformat_write_header` may choose another time base, so anything after the
    // header must read it from the stream again.
    stream->time_base = encoder.time_base;
    stream->avg_frame_rate = encoder.framerate;
    std::size_t size = 0;
    // The encoded pictures are not turned; this matrix tells the player to do it. Without it, a
    // clip filmed upright would play on its side.
    const std::uint8_t* matrix = av_stream_get_side_data(&source, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size > 0) {
        std::uint8_t* copy = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, size);
        if (copy) std::memcpy(copy, matrix, size);
    }
    return stream;
}

void readPackets(const TranscodeSource& source, int pictureIndex, int soundIndex, TranscodeRun& run,
                 BoundedQueue<PacketPtr>& pictures, BoundedQueue<PacketPtr>& sounds) {
    // "orvelo.transcode.read", cut to the 15 characters a thread name holds.
    pthread_setname_np(pthread_self(), "orvelo.tc.read");
    AVFormatContext& input = source.context();
    while (!run.stopped()) {
        // A new packet each time, since `push` hands it over to a queue. Packets of other streams
        // are freed at the end of the turn.
        PacketPtr packet(av_packet_alloc());
        int read = packet ? av_read_frame(&input, packet.get()) : AVERROR(ENOMEM);
        // A read that gave up (cancel, a source that stopped answering) ends many demuxers as
        // the end of the file would: it is no end.
        if (read == AVERROR_EOF && input.pb && input.pb->error < 0) read = input.pb->error;
        if (read == AVERROR_EOF) break;
        if (read < 0) {
            // Once the run has stopped, a failed read is a result of the stop and is not reported
            // as a failure of the source.
            if (!run.stopped()) run.readerFailed(source.failureText(read, QStringLiteral("decode failed")));
            break;
        }
        if (packet->stream_index == pictureIndex)
            pictures.push(std::move(packet));
        else if (packet->stream_index == soundIndex)
            sounds.push(std::move(packet));
    }
    // Reached on every way out of the loop, so that the pumps learn that no more packets will
    // come.
    pictures.finishProducing();
    sounds.finishProducing();
}

}  // namespace

std::optional<QString> transcodeMovie(const TranscodeRequest& request, const std::atomic<bool>& cancelRequested,
                                      const TranscodeProgress& progress) {
    auto opened = TranscodeSource::open(request.sourcePath, cancelRequested, request.sourceReadTimeLimit);
    // A cancel is no failure: the caller goes by its flag.
    if (cancelRequested.load(std::memory_order_relaxed)) return std::nullopt;
    if (const QString* failure = std::get_if<QString>(&opened)) return *failure;
    const std::unique_ptr<TranscodeSource> source = std::move(std::get<std::unique_ptr<TranscodeSource>>(opened));
    const AVFormatContext& input = source->context();
    int result = 0;
    const AVStream* pictureSource = firstStream(input, AVMEDIA_TYPE_VIDEO);
    if (!pictureSource) return QStringLiteral("no video track");
    if (std::optional<QString> tooLarge = source->oversizedText(*pictureSource)) return tooLarge;
    const AVStream* soundSource = firstStream(input, AVMEDIA_TYPE_AUDIO);
    const AVStream* timecodeSource = firstStream(input, AVMEDIA_TYPE_DATA, MKTAG('t', 'm', 'c', 'd'));

    // Declared before `movie` so that it is destroyed after it: the movie's `pb` points into this
    // object.
    const FdOutput destination(request.destinationFd);
    AVFormatContext* created = nullptr;
    result = avformat_alloc_output_context2(&created, nullptr, "mov", nullptr);
    const OutputPtr movie(created);
    if (result < 0 || !destination.context()) return errorText(result, QStringLiteral("writer failed to start"));
    movie->pb = destination.context();
    // Marks `pb` as the caller's, so libavformat does not close it.
    movie->flags |= AVFMT_FLAG_CUSTOM_IO;

    PictureSetup picture;
    picture.decoder = openPictureDecoder(*pictureSource);
    if (!picture.decoder) return QStringLiteral("reader rejected video");

    const AVCodecParameters& natural = *pictureSource->codecpar;
    const std::optional<QSize> target = targetSize(request.resolution, QSizeF(natural.width, natural.height));
    const MediaTime videoDuration = trackDuration(input, *pictureSource);
    const std::optional<MediaTime> retimedFrame =
        retimedFrameDuration(request.frameRate, nominalFrameRate(*pictureSource));

    picture.encoder = openPictureEncoder(*pictureSource, request.preset, target ? target->width() : natural.width,
                                         target ? target->height() : natural.height, retimedFrame);
    picture.output = picture.encoder ? addPictureStream(*movie, *picture.encoder, *pictureSource) : nullptr;
    if (!picture.output) return QStringLiteral("writer rejected video");
    picture.sourceTimeBase = pictureSource->time_base;
    picture.origin = origin(input, *pictureSource);
    if (retimedFrame) picture.grid.emplace(*retimedFrame, videoDuration);

    // Adds the sound's stream to the movie, so it has to run before the header. When it yields
    // nothing, the rest goes on with the picture alone.
    std::optional<SoundSetup> sound =
        soundSource ? openSound(*soundSource, origin(input, *soundSource), *movie) : std::nullopt;

    // Collected while the streams are set up, but applied at the very end, because the edits work
    // on the finished file.
    MovieDescriptionEdits descriptionEdits;
    // Sound whose channels name no speaker is described as discrete channels in order.
    if (sound && sound->encoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
        sound->encoder->ch_layout.nb_channels >= 3)
        descriptionEdits.discreteSoundChannels = sound->encoder->ch_layout.nb_channels;

    // A re-timed movie needs its labels worked out anew for the new rate. With the timing kept,
    // the label the demuxer read from the source is passed on, and without one no timecode is
    // written.
    if (timecodeSource) {
        const auto trackID = std::uint32_t(timecodeSource->id);
        std::optional<WrittenTimecode> timecode;
        if (retimedFrame) {
            timecode = retimedTimecode(request.sourcePath, trackID, request.frameRate, videoDuration);
        } else if (const AVDictionaryEntry* entry = av_dict_get(timecodeSource->metadata, "timecode", nullptr, 0)) {
            timecode = passedThroughTimecode(request.sourcePath, trackID, QString::fromUtf8(entry->value));
        }
        // The muxer writes a timecode track for a picture stream that carries a label and a rate.
        if (timecode && picture.output->avg_frame_rate.num > 0 && picture.output->avg_frame_rate.den > 0) {
            av_dict_set(&picture.output->metadata, "timecode", timecode->label.toUtf8().constData(), 0);
            descriptionEdits.timecodeFlags = timecode->flags;
        }
    }

    result = avformat_write_header(movie.get(), nullptr);
    if (result < 0) return errorText(result, QStringLiteral("writer failed to start"));

    TranscodeRun run(cancelRequested);
    BoundedQueue<PacketPtr> picturePackets(kPictureBacklog, 1, run);
    BoundedQueue<PacketPtr> soundPackets(kSoundBacklog, 1, run);
    // Both pumps push here when there is sound, hence 2, against 1 for the queues that the reader
    // alone fills.
    BoundedQueue<PacketPtr> muxed(kMuxBacklog, sound ? 2 : 1, run);
    const int pictureIndex = pictureSource->index;
    // No packet has stream index -1, so without a sound setup the reader drops the sound packets.
    const int soundIndex = sound ? soundSource->index : -1;
    // Taken before `picture` is moved into the pump below; the stream itself belongs to `movie`
    // and stays where it is.
    AVStream* const pictureOutput = picture.output;

    PicturePump picturePump(std::move(picture), run, picturePackets, muxed);
    std::optional<SoundPump> soundPump;
    if (sound) soundPump.emplace(std::move(*sound), run, soundPackets, muxed);
    // `std::thread` copies its arguments, so the shared objects are passed as references. They are
    // locals of this function, which is why every thread is joined before it returns.
    std::thread reader(readPackets, std::cref(*source), pictureIndex, soundIndex, std::ref(run),
                       std::ref(picturePackets), std::ref(soundPackets));
    std::thread pictureThread(&PicturePump::run, &picturePump);
    std::thread soundThread;
    if (soundPump) soundThread = std::thread(&SoundPump::run, &*soundPump);

    // The one place that writes packets: the muxer interleaves the picture and the sound.
    const double duration = std::max(request.durationSeconds, 0.001);
    while (!run.stopped()) {
        std::optional<PacketPtr> packet = muxed.pop();
        if (!packet) break;
        // Index and time are read before the write, which takes over the packet's contents and
        // leaves it blank.
        const bool isPicture = (*packet)->stream_index == pictureOutput->index;
        // A picture at 120120 in 1/24000 s lies at 5.005 s, which in a row of 10 s reports 0.5005.
        const double seconds = double((*packet)->pts) * av_q2d(pictureOutput->time_base);
        // May hold the packet back until the other stream catches up, so that both go into the
        // file in order of time.
        result = av_interleaved_write_frame(movie.get(), packet->get());
        if (result < 0) {
            run.writerFailed(errorText(result, QStringLiteral("encode failed")));
            break;
        }
        if (isPicture && progress) progress(std::clamp(seconds / duration, 0.0, 1.0));
    }
    reader.join();
    pictureThread.join();
    if (soundThread.joinable()) soundThread.join();

    // Looked at before the failure, so a cancelled run returns none even if a stage also failed
    // while stopping.
    if (run.cancelled()) return std::nullopt;
    if (std::optional<QString> failure = run.failure()) return failure;
    // Writes the index that players need to find the pictures and sound; a cancelled or failed run
    // never gets it.
    result = av_write_trailer(movie.get());
    if (result >= 0) {
        // The last bytes may still sit in the buffer, so a full disk can show up only now. The
        // flush returns nothing; its error is left in `pb`.
        avio_flush(movie->pb);
        result = movie->pb->error;
    }
    if (result < 0) return errorText(result, QStringLiteral("finalize failed"));
    if (std::optional<QString> failure = applyMovieDescriptionEdits(request.destinationFd, descriptionEdits))
        return failure;
    if (progress) progress(1.0);
    return std::nullopt;
}

}  // namespace orvelo
