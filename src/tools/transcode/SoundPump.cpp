/*
 * Turns the source's sound packets into PCM packets for the muxer. openSound prepares the codecs
 * and the output stream; run then pulls packets, and each passes through decode, convert and
 * encode on the same thread. The converter is created from the first decoded frame, which also
 * sets the starting time; after that, time is counted in written samples. Failures are recorded in
 * the shared run, whose stopped state the loops check.
 */
#include "tools/transcode/SoundPump.h"

#include "tools/transcode/SoundFormat.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <pthread.h>

namespace orvelo {

namespace {

// The converter needs named channels; the channel count stays, so nothing is remixed.
AVChannelLayout conversionLayout(const AVChannelLayout& layout) {
    // The returned layout is the caller's to release or hand on.
    AVChannelLayout named{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&layout) == 0)
        av_channel_layout_default(&named, layout.nb_channels);
    else
        av_channel_layout_copy(&named, &layout);
    return named;
}

}  // namespace

std::optional<SoundSetup> openSound(const AVStream& source, std::int64_t origin, AVFormatContext& movie) {
    SoundSetup setup;
    const AVCodec* decoder = avcodec_find_decoder(source.codecpar->codec_id);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S24LE);
    if (!decoder || !encoder) return std::nullopt;
    setup.decoder.reset(avcodec_alloc_context3(decoder));
    setup.encoder.reset(avcodec_alloc_context3(encoder));
    if (!setup.decoder || !setup.encoder || avcodec_parameters_to_context(setup.decoder.get(), source.codecpar) < 0)
        return std::nullopt;
    // Tells the decoder the unit of the packets' timestamps.
    setup.decoder->pkt_timebase = source.time_base;
    if (avcodec_open2(setup.decoder.get(), decoder, nullptr) < 0) return std::nullopt;

    SoundFormat format = soundFormat(source.codecpar->sample_rate, source.codecpar->ch_layout);
    // FFmpeg's 24-bit PCM encoder takes 32-bit samples and stores their upper 24 bits.
    setup.encoder->sample_fmt = AV_SAMPLE_FMT_S32;
    setup.encoder->sample_rate = format.sampleRate;
    // One tick is one sample, so a frame's pts plus its sample count is the next frame's pts.
    setup.encoder->time_base = AVRational{1, format.sampleRate};
    av_channel_layout_copy(&setup.encoder->ch_layout, &format.layout);
    // The encoder has its own copy by now; releasing here covers the failure returns below too.
    av_channel_layout_uninit(&format.layout);
    if (avcodec_open2(setup.encoder.get(), encoder, nullptr) < 0) return std::nullopt;

    // Added only after both codecs have opened, so a failure above leaves the movie without an
    // extra stream.
    setup.output = avformat_new_stream(&movie, nullptr);
    if (!setup.output || avcodec_parameters_from_context(setup.output->codecpar, setup.encoder.get()) < 0)
        return std::nullopt;
    setup.output->time_base = setup.encoder->time_base;
    setup.sourceTimeBase = source.time_base;
    setup.origin = origin;
    return setup;
}

SoundPump::SoundPump(SoundSetup setup, TranscodeRun& run, BoundedQueue<PacketPtr>& packets,
                     BoundedQueue<PacketPtr>& muxer)
    : setup_(std::move(setup)), run_(run), packets_(packets), muxer_(muxer), decoded_(av_frame_alloc()) {}

void SoundPump::run() {
    // "orvelo.transcode.audio" cut to the 15 characters a thread name holds.
    pthread_setname_np(pthread_self(), "orvelo.tc.audio");
    if (!decoded_) run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
    while (!run_.stopped()) {
        std::optional<PacketPtr> packet = packets_.pop();
        if (!packet) break;
        decode(packet->get());
    }
    // The stages are drained in the order data flows: decoder, converter, encoder. Each may still
    // hold sound that the next must receive before it is flushed itself.
    if (!run_.stopped()) decode(nullptr);
    // Without a converter no frame was ever decoded, so there is no remainder to fetch.
    if (!run_.stopped() && resampler_) convert(nullptr);
    packets_.stopConsuming();
    if (!run_.stopped()) encode(nullptr);
    av_channel_layout_uninit(&conversionLayout_);
    // Reached on every way out, failures included, so the muxer's queue is told that no more sound
    // comes.
    muxer_.finishProducing();
}

void SoundPump::decode(const AVPacket* packet) {
    // A null packet switches the decoder to draining; the loop below then ends with AVERROR_EOF
    // instead of EAGAIN.
    const int sent = avcodec_send_packet(setup_.decoder.get(), packet);
    if (sent == AVERROR_INVALIDDATA) return;
    if (sent < 0 && sent != AVERROR_EOF) {
        run_.readerFailed(errorText(sent, QStringLiteral("decode failed")));
        return;
    }
    // One packet may yield several frames, or none until more packets arrive.
    while (!run_.stopped()) {
        const int received = avcodec_receive_frame(setup_.decoder.get(), decoded_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) {
            run_.readerFailed(errorText(received, QStringLiteral("decode failed")));
            return;
        }
        convert(decoded_.get());
        av_frame_unref(decoded_.get());
    }
}

// One decoded frame, or the converter's remainder for none, as 32-bit samples at the
// output's rate, timed by the samples written so far from where the source's sound starts.
void SoundPump::convert(AVFrame* decoded) {
    AVCodecContext* encoder = setup_.encoder.get();
    if (decoded) {
        AVChannelLayout named = conversionLayout(decoded->ch_layout);
        av_channel_layout_uninit(&decoded->ch_layout);
        // The frame takes over the layout, and av_frame_unref in decode releases it. It has to be
        // replaced on every frame, since swr_convert_frame rejects a frame whose layout differs
        // from the one the converter was set up with.
        decoded->ch_layout = named;
        if (!resampler_) {
            // The written channel count, whatever the decoder gives: a stream that said nothing
            // of its channels is mixed to what the movie was set up with.
            conversionLayout_ = conversionLayout(encoder->ch_layout);
            SwrContext* resampler = nullptr;
            if (swr_alloc_set_opts2(&resampler, &conversionLayout_, encoder->sample_fmt, encoder->sample_rate, &named,
                                    AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                run_.writerFailed(QStringLiteral("encode failed"));
                return;
            }
            // Stored only once initialized, so a set resampler_ is ready to use.
            resampler_.reset(resampler);
        }
        if (!nextSample_) {
            const std::int64_t start =
                decoded->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : decoded->best_effort_timestamp - setup_.origin;
            // Only the first frame's time is used. A start of 500 in 1/1000 s becomes sample 24000
            // at 48000 Hz; a start before the origin becomes 0.
            nextSample_ = std::max<std::int64_t>(av_rescale_q(start, setup_.sourceTimeBase, encoder->time_base), 0);
        }
    }
    FramePtr sound(av_frame_alloc());
    if (!sound) {
        run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
        return;
    }
    sound->format = encoder->sample_fmt;
    sound->sample_rate = encoder->sample_rate;
    av_channel_layout_copy(&sound->ch_layout, &conversionLayout_);
    // The frame has no buffer yet, so swr_convert_frame allocates one to fit. A null input fetches
    // the samples the converter still holds.
    const int converted = swr_convert_frame(resampler_.get(), sound.get(), decoded);
    if (converted < 0) {
        run_.writerFailed(errorText(converted, QStringLiteral("encode failed")));
        return;
    }
    // The converter may keep all its input for later; there is then nothing to encode.
    if (sound->nb_samples <= 0) return;
    // The encoder's layout may name no speakers where the converter's does.
    av_channel_layout_uninit(&sound->ch_layout);
    av_channel_layout_copy(&sound->ch_layout, &encoder->ch_layout);
    sound->pts = nextSample_.value_or(0);
    // 1024 samples written at 24000 put the next frame at 25024.
    nextSample_ = sound->pts + sound->nb_samples;
    encode(sound.get());
}

void SoundPump::encode(AVFrame* sound) {
    AVCodecContext* encoder = setup_.encoder.get();
    // A null frame flushes the encoder, and the loop below collects what is left until
    // AVERROR_EOF.
    const int sent = avcodec_send_frame(encoder, sound);
    if (sent < 0) {
        run_.writerFailed(errorText(sent, QStringLiteral("encode failed")));
        return;
    }
    while (!run_.stopped()) {
        PacketPtr packet(av_packet_alloc());
        // A failed packet allocation is turned into an error code so that it takes the same
        // failure path as the encoder's own errors.
        const int received = packet ? avcodec_receive_packet(encoder, packet.get()) : AVERROR(ENOMEM);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) {
            run_.writerFailed(errorText(received, QStringLiteral("encode failed")));
            return;
        }
        packet->stream_index = setup_.output->index;
        // The muxer may have changed the stream's time base when it wrote the header, so times are
        // converted from 1/rate rather than passed on.
        av_packet_rescale_ts(packet.get(), encoder->time_base, setup_.output->time_base);
        if (!muxer_.push(std::move(packet))) return;
    }
}

}  // namespace orvelo
