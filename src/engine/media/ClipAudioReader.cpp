/*
 * Pulls packets from one demuxer and turns them into per-track sample buffers on demand. A request
 * for a track works through that track's queue, and when it is empty packets are demuxed and
 * sorted into the queues until one arrives for it. Pass-through packets are copied as stored,
 * others go through a decoder and then a resampler; on both paths samples before the start time
 * are counted once and dropped. Moving to a new start clears that per-track state before the
 * demuxer seeks. The functions at the end open such a reader ahead of playback for a linked file
 * or a clip's own tracks.
 */
#include "engine/media/ClipAudioReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "engine/base/RingBuffer.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/MediaSource.h"
#include "engine/media/ReaderFaults.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Decoded tracks leave the resampler at this rate, so their samplesToSkip is counted in it too;
// pass-through tracks count at their stored rate.
constexpr int kOutputRate = 48000;

// A decoder for the track; null when there is none.
AVCodecContext* openAudioDecoder(const AVStream& stream) {
    // The caller owns the returned context. The free below serves every failure, as
    // avcodec_free_context accepts a null context as well as a half-opened one.
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    AVCodecContext* decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder != nullptr && avcodec_parameters_to_context(decoder, stream.codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0)
        return decoder;
    avcodec_free_context(&decoder);
    return nullptr;
}

// One planned track's samples through the shared reader.
class TrackSource final : public AudioSampleSource {
public:
    // Holds a share of the reader, so the reader lives as long as any slot that reads through it.
    TrackSource(std::shared_ptr<ClipAudioReader> reader, size_t track) : reader_(std::move(reader)), track_(track) {}
    bool readBuffer(std::vector<uint8_t>& bytes) override { return reader_->readBuffer(track_, bytes); }

private:
    std::shared_ptr<ClipAudioReader> reader_;
    size_t track_;
};

}  // namespace

struct ClipAudioReader::Track {
    AudioTrackPlan plan;
    const AVStream* stream = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    // Channels the resampler delivers: the source's, or 2 for a downmix.
    int32_t resampledChannels = 0;
    RingBuffer<AVPacket*> packets;
    // Set once the decoder was told that no more packets come; from then on it only hands out what
    // it still holds.
    bool sentEnd = false;
    bool ended = false;
    // Output samples still to drop before the start time; -1 until the first frame tells.
    int64_t samplesToSkip = -1;
    std::vector<int32_t> resampled;

    // The queue holds bare pointers that the track owns, so packets never read have to be freed
    // here.
    ~Track() {
        while (!packets.empty()) {
            AVPacket* packet = packets.popFront();
            av_packet_free(&packet);
        }
        swr_free(&resampler);
        avcodec_free_context(&decoder);
    }
};

std::shared_ptr<ClipAudioReader> ClipAudioReader::open(const std::string& path,
                                                       const std::vector<AudioTrackPlan>& plans, double startSeconds,
                                                       std::string& error, size_t* failedTrack,
                                                       const std::atomic<bool>* giveUp) {
    std::unique_ptr<MediaSource> source = MediaSource::open(path, error, kMediaOpenTimeLimit, giveUp);
    if (!source) return nullptr;
    return open(std::move(source), plans, startSeconds, error, failedTrack);
}

std::shared_ptr<ClipAudioReader> ClipAudioReader::open(std::unique_ptr<MediaSource> source,
                                                       const std::vector<AudioTrackPlan>& plans, double startSeconds,
                                                       std::string& error, size_t* failedTrack) {
    // The constructor is private, out of reach of make_shared.
    std::shared_ptr<ClipAudioReader> reader(new ClipAudioReader(std::move(source), startSeconds));
    for (size_t index = 0; index < plans.size(); ++index) {
        if (reader->addTrack(plans[index], error)) continue;
        if (failedTrack != nullptr) *failedTrack = index;
        return nullptr;
    }
    // A start of 0 needs no seek here: reading goes on from where the open left the demuxer.
    if (startSeconds > 0) reader->seekToStart();
    // Only now: the seek picks its reference stream among all of them, as it always did.
    reader->skipUnplannedStreams();
    return reader;
}

// The target is in AV_TIME_BASE units because no stream is named: 2.5 s becomes 2500000. It is
// also the upper bound, which asks for a position at or before the start; the surplus samples are
// dropped later through samplesToSkip.
int ClipAudioReader::seekToStart() {
    AVFormatContext* context = source_->context();
    const int64_t fileStart = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    // For the start, a second before it: the demuxer lands on the first packet, with the
    // encoder delay that an open reads first (the start itself lands after it).
    const int64_t target = startSeconds_ > 0 ? int64_t(startSeconds_ * AV_TIME_BASE) : fileStart - AV_TIME_BASE;
    return avformat_seek_file(context, -1, INT64_MIN, target, target, 0);
}

// The order matters: tracks are emptied first so that no old packet survives the seek, all streams
// are enabled for the seek, and the unplanned ones are switched off again after it.
bool ClipAudioReader::restartAt(double seconds) {
    ++startCalls_;
    // A start refused here still counts in startCalls_, but leaves position, queues and decoders
    // untouched.
    if (reader_faults::installed() &&
        reader_faults::consult(ReaderCall::Start, source_->path(), source_->faultNumber(), startCalls_).fault !=
            ReaderFault::None)
        return false;
    startSeconds_ = std::max(seconds, 0.0);
    fileEnded_ = false;
    av_packet_unref(packet_);
    const bool tracksReset = resetTracks();
    // The seek picks its reference stream among all of them, as the open's did.
    AVFormatContext* context = source_->context();
    for (unsigned int index = 0; index < context->nb_streams; ++index)
        context->streams[index]->discard = AVDISCARD_DEFAULT;
    const int sought = seekToStart();
    skipUnplannedStreams();
    if (tracksReset && sought >= 0 && !source_->readGaveUp()) return true;
    if (source_->timedOut()) log::line("DECODER", source_->describeUnansweredRead());
    // With the queues emptied above, this makes later reads end instead of delivering sound from
    // an undefined position.
    fileEnded_ = true;
    return false;
}

// Goes through all tracks even after one decoder fails, so none keeps packets of the old position.
// A pass-through track has no decoder and does not count as a failure.
bool ClipAudioReader::resetTracks() {
    bool everyDecoder = true;
    for (const std::unique_ptr<Track>& track : tracks_) {
        while (!track->packets.empty()) recyclePacket(track->packets.popFront());
        // Made anew, not flushed: some decoders (AAC) keep state across a flush, and the
        // sound would differ from what an open gives.
        if (track->decoder != nullptr) {
            avcodec_free_context(&track->decoder);
            track->decoder = openAudioDecoder(*track->stream);
            everyDecoder = everyDecoder && track->decoder != nullptr;
        }
        // Made again at the first frame: what it held belongs to the position left behind.
        swr_free(&track->resampler);
        track->sentEnd = false;
        // A track whose decoder could not be made again reads nothing more.
        track->ended = !track->plan.passThrough && track->decoder == nullptr;
        track->samplesToSkip = -1;
    }
    return everyDecoder;
}

// Only ever switches streams off, so a caller that needs them all again must set their discard
// back to default first, as restartAt does.
void ClipAudioReader::skipUnplannedStreams() {
    AVFormatContext* context = source_->context();
    for (unsigned int index = 0; index < context->nb_streams; ++index) {
        const bool planned = std::any_of(tracks_.begin(), tracks_.end(), [index](const std::unique_ptr<Track>& track) {
            return track->plan.streamIndex == int(index);
        });
        if (!planned) context->streams[index]->discard = AVDISCARD_ALL;
    }
}

ClipAudioReader::ClipAudioReader(std::unique_ptr<MediaSource> source, double startSeconds)
    : source_(std::move(source)), startSeconds_(startSeconds), packet_(av_packet_alloc()), frame_(av_frame_alloc()) {}

ClipAudioReader::~ClipAudioReader() {
    for (AVPacket* packet : sparePackets_) av_packet_free(&packet);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// Appends the track only on success, and in plan order, so a track's index in tracks_ is the index
// of its plan.
bool ClipAudioReader::addTrack(const AudioTrackPlan& plan, std::string& error) {
    AVFormatContext* context = source_->context();
    if (plan.streamIndex < 0 || plan.streamIndex >= int(context->nb_streams)) {
        error = "the audio track is missing";
        return false;
    }
    auto track = std::make_unique<Track>();
    track->plan = plan;
    track->stream = context->streams[plan.streamIndex];
    if (!plan.passThrough) {
        track->decoder = openAudioDecoder(*track->stream);
        if (track->decoder == nullptr) {
            error =
                std::string("no decoder for the audio codec ") + avcodec_get_name(track->stream->codecpar->codec_id);
            return false;
        }
    }
    tracks_.push_back(std::move(track));
    return true;
}

// `self` must be the pointer that owns this reader, as each slot's source keeps a copy of it.
std::vector<AudioSlot> ClipAudioReader::makeSlots(const std::shared_ptr<ClipAudioReader>& self) const {
    std::vector<AudioSlot> slots;
    for (size_t index = 0; index < tracks_.size(); ++index) {
        const AudioTrackPlan& plan = tracks_[index]->plan;
        AudioSlot slot;
        slot.source = std::make_unique<TrackSource>(self, index);
        slot.channels = plan.channels;
        slot.passThrough = plan.passThrough;
        slot.sourceFormat = plan.storedFormat;
        // Decoded samples are int32, so stereo takes 4 * 2 = 8 bytes a frame; stored 24-bit stereo
        // takes 6.
        slot.bytesPerFrame = plan.passThrough ? plan.storedFormat.bytesPerFrame : 4 * plan.channels;
        slots.push_back(std::move(slot));
    }
    return slots;
}

bool ClipAudioReader::readBuffer(size_t track, std::vector<uint8_t>& bytes) {
    if (track >= tracks_.size()) return false;
    bytes.clear();
    // A packet can give no samples (all before the start, or a decoder's delay).
    while (bytes.empty())
        if (!nextBuffer(*tracks_[track], bytes)) return false;
    return true;
}

// True means that a packet was consumed, not that the wanted track got one: it may belong to
// another track or to none. Callers therefore loop on their own queue.
bool ClipAudioReader::demuxOne() {
    while (!fileEnded_) {
        // Damage is read past without a line: the pictures' reader reports the stretch.
        UnreadableData skipped;
        const int read = source_->readPacketPastDamage(packet_, skipped);
        // A read given up or out of time ends the sound, even where the demuxer hands
        // out what it still holds as if the file went on.
        if (read < 0 || source_->readGaveUp()) {
            if (read >= 0) av_packet_unref(packet_);
            if (source_->timedOut()) log::line("DECODER", source_->describeUnansweredRead());
            fileEnded_ = true;
            return false;
        }
        for (const std::unique_ptr<Track>& track : tracks_) {
            if (track->plan.streamIndex != packet_->stream_index) continue;
            if (AVPacket* queued = takeSparePacket()) {
                av_packet_move_ref(queued, packet_);
                track->packets.pushBack(queued);
            }
            break;
        }
        // Empty already when the packet was moved into a queue; otherwise this releases the
        // payload before the next read.
        av_packet_unref(packet_);
        return true;
    }
    return false;
}

// The first packet with a timestamp fixes how much to drop. With a start of 2.0 s and a packet at
// 1.99 s at 48000 Hz that is 480 frames. A packet later than the start gives 0, and no silence is
// put in front of it.
bool ClipAudioReader::nextBuffer(Track& track, std::vector<uint8_t>& bytes) {
    if (track.ended) return false;
    if (track.decoder != nullptr) return decodeInto(track, bytes);
    while (track.packets.empty())
        if (!demuxOne()) {
            track.ended = true;
            return false;
        }
    AVPacket* packet = track.packets.popFront();
    const PcmFormat& stored = track.plan.storedFormat;
    size_t skipBytes = 0;
    if (track.samplesToSkip < 0 && packet->pts != AV_NOPTS_VALUE) {
        const double at = double(packet->pts) * av_q2d(track.stream->time_base);
        track.samplesToSkip = std::max<int64_t>(0, std::llround((startSeconds_ - at) * stored.sampleRate));
    }
    if (track.samplesToSkip > 0) {
        // Capped at the packet's size, so a longer skip empties this packet and carries on into
        // the next. 480 frames of 6 bytes drop 2880 bytes.
        skipBytes = std::min(size_t(packet->size), size_t(track.samplesToSkip) * size_t(stored.bytesPerFrame));
        track.samplesToSkip -= int64_t(skipBytes / size_t(stored.bytesPerFrame));
    }
    bytes.assign(packet->data + skipBytes, packet->data + packet->size);
    recyclePacket(packet);
    return true;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants one, since one
// packet can give several frames or none. True can come with `bytes` still empty, when the whole
// frame lay before the start; readBuffer then calls again.
bool ClipAudioReader::decodeInto(Track& track, std::vector<uint8_t>& bytes) {
    for (;;) {
        const int received = avcodec_receive_frame(track.decoder, frame_);
        if (received == 0) {
            appendConverted(track, *frame_, bytes);
            av_frame_unref(frame_);
            return true;
        }
        // A damaged packet costs its samples, not the rest of the sound; the decoder
        // that failed goes on with the next packet.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF && received != AVERROR(ENOMEM) && !track.sentEnd)
            continue;
        // Reached at the end of the stream, when out of memory, or on any failure after the end
        // was sent. Only a decoder asking for more input goes on below.
        if (received != AVERROR(EAGAIN) || track.sentEnd) {
            // The resampler still holds the last few samples of a rate change.
            track.ended = true;
            return flushResampler(track, bytes);
        }
        while (track.packets.empty() && demuxOne()) {
        }
        if (track.packets.empty()) {
            // The null packet starts draining: the loop then collects the delayed frames until the
            // decoder reports its end.
            avcodec_send_packet(track.decoder, nullptr);
            track.sentEnd = true;
            continue;
        }
        AVPacket* packet = track.packets.popFront();
        // The decoder has just asked for input, so it has room for this packet. The result is not
        // needed: if the packet is refused, its samples are lost and the loop goes on.
        avcodec_send_packet(track.decoder, packet);
        recyclePacket(packet);
    }
}

AVPacket* ClipAudioReader::takeSparePacket() {
    if (sparePackets_.empty()) return av_packet_alloc();
    AVPacket* packet = sparePackets_.back();
    sparePackets_.pop_back();
    return packet;
}

// Must be emptied before it is stored: av_packet_move_ref overwrites its target without releasing
// what that held.
void ClipAudioReader::recyclePacket(AVPacket* packet) {
    av_packet_unref(packet);
    sparePackets_.push_back(packet);
}

// The resampler is built from the first frame, which tells the real layout, format and rate. Only
// a source of more than two channels planned as stereo is mixed down, such as 5.1; otherwise the
// source's layout is kept and resample() fits it to the planned count.
void ClipAudioReader::appendConverted(Track& track, AVFrame& frame, std::vector<uint8_t>& bytes) {
    const int32_t sourceChannels = frame.ch_layout.nb_channels;
    if (track.resampler == nullptr) {
        const bool downmix = track.plan.channels == 2 && sourceChannels > 2;
        AVChannelLayout out{};
        if (downmix) {
            av_channel_layout_default(&out, 2);
        } else {
            av_channel_layout_copy(&out, &frame.ch_layout);
        }
        swr_alloc_set_opts2(&track.resampler, &out, AV_SAMPLE_FMT_S32, kOutputRate, &frame.ch_layout,
                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        track.resampledChannels = out.nb_channels;
        av_channel_layout_uninit(&out);
        if (track.resampler == nullptr || swr_init(track.resampler) < 0) return;
    }
    if (track.samplesToSkip < 0) {
        const int64_t pts = frame.best_effort_timestamp;
        const double at = pts == AV_NOPTS_VALUE ? startSeconds_ : double(pts) * av_q2d(track.stream->time_base);
        // Counted at the output rate because the drop comes after resampling: a 44100 Hz frame at
        // 1.98 s for a start of 2.0 s drops 0.02 * 48000 = 960 samples. A frame without a
        // timestamp is taken to lie at the start and drops none.
        track.samplesToSkip = std::max<int64_t>(0, std::llround((startSeconds_ - at) * kOutputRate));
    }
    // extended_data reaches all planes, also for planar audio with more than eight channels, where
    // data does not.
    resample(track, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, bytes);
}

// There is no resampler when the track never gave a frame. False also when everything held back
// fell before the start.
bool ClipAudioReader::flushResampler(Track& track, std::vector<uint8_t>& bytes) {
    if (track.resampler == nullptr) return false;
    const size_t before = bytes.size();
    resample(track, nullptr, 0, bytes);
    swr_free(&track.resampler);
    return bytes.size() > before;
}

void ClipAudioReader::resample(Track& track, const uint8_t** input, int inputSamples, std::vector<uint8_t>& bytes) {
    // An upper bound that counts what the resampler already holds; swr_convert tells the real
    // number, and only that many are copied.
    const int capacity = swr_get_out_samples(track.resampler, inputSamples);
    if (capacity <= 0) return;
    const size_t width = size_t(track.resampledChannels);
    track.resampled.resize(size_t(capacity) * width);
    auto* out = reinterpret_cast<uint8_t*>(track.resampled.data());
    const int made = swr_convert(track.resampler, &out, capacity, input, inputSamples);
    if (made <= 0) return;
    // With 960 still to skip and 1000 made, 40 frames are kept and the count falls to 0; with 500
    // made, none are kept and 460 remain.
    const int64_t skip = std::min<int64_t>(track.samplesToSkip, made);
    track.samplesToSkip -= skip;
    const size_t frames = size_t(made - skip);
    const size_t channels = size_t(track.plan.channels);
    const size_t start = bytes.size();
    bytes.resize(start + frames * channels * sizeof(int32_t), 0);
    auto* to = reinterpret_cast<int32_t*>(bytes.data() + start);
    const int32_t* from = track.resampled.data() + size_t(skip) * width;
    for (size_t i = 0; i < frames; ++i) {
        for (size_t channel = 0; channel < channels; ++channel) {
            // A mono track plays on both channels of its stereo pair; missing channels stay silent.
            const size_t source = width == 1 ? 0 : channel;
            to[i * channels + channel] = source < width ? from[i * width + source] : 0;
        }
    }
}

// The track's plan never asks for pass-through, so the linked sound comes as int32 at the output
// rate whatever its codec.
PreRolledAudio openLinkedAudio(const std::string& path, double start, const std::atomic<bool>* giveUp) {
    std::string error;
    // The reader reads through the file opened to look at its tracks: one open.
    std::unique_ptr<MediaSource> opened = MediaSource::open(path, error, kMediaOpenTimeLimit, giveUp);
    const std::vector<AVStream*> tracks = opened ? opened->audioTracks() : std::vector<AVStream*>{};
    if (tracks.empty()) {
        log::line("EXT-AUDIO", log::format("no audio track in '%s'", path.c_str()));
        return {};
    }
    const double duration = opened->durationSeconds();
    // A NaN duration skips this check. A start of 10 s in a 10 s file already counts as past the
    // end.
    if (start > 0 && !std::isnan(duration) && start >= duration) {
        log::line("EXT-AUDIO", log::format("start %.3fs is past '%s' end \u2014 silent", start, path.c_str()));
        return {};
    }
    AudioTrackPlan plan;
    plan.streamIndex = tracks.front()->index;
    // More than 16 source channels are cut to the first 16 when the samples are copied.
    plan.channels = std::clamp(detectSourceChannelCount(tracks.front()), 2, kMergedChannels);
    PreRolledAudio audio{.reader = ClipAudioReader::open(std::move(opened), {plan}, start, error),
                         .channels = plan.channels};
    if (!audio.reader) log::warning("EXT-AUDIO", "reader create failed: " + error);
    return audio;
}

// A linked file takes the place of the clip's own tracks: when it cannot be read the result is
// empty, without falling back to `plans`.
PreRolledAudio preRollAudio(const std::string& path, const std::vector<AudioTrackPlan>& plans,
                            const std::string& linkedAudioPath, double start, const std::atomic<bool>* giveUp) {
    if (!linkedAudioPath.empty()) return openLinkedAudio(linkedAudioPath, start, giveUp);
    if (plans.empty()) return {};
    std::string error;
    PreRolledAudio audio{.reader = ClipAudioReader::open(path, plans, start, error, nullptr, giveUp), .channels = 0};
    for (const AudioTrackPlan& plan : plans) audio.channels += plan.channels;
    if (!audio.reader) {
        log::warning("PRELOAD", "Pre-roll audio reader failed: " + error);
        // The total was summed from the plans whether or not the open worked, so it is taken back
        // when there is no reader.
        audio.channels = 0;
    }
    return audio;
}

}  // namespace orvelo::engine
