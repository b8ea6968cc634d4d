#include "tools/transcode/PicturePump.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <pthread.h>

namespace orvelo {

namespace {

// Both the converted pictures' rows and their starts suit the encoder's vector code.
constexpr int kRowAlignment = 64;

}  // namespace

PicturePump::PicturePump(PictureSetup setup, TranscodeRun& run, BoundedQueue<PacketPtr>& packets,
                         BoundedQueue<PacketPtr>& muxer)
    : setup_(std::move(setup)), run_(run), packets_(packets), muxer_(muxer), decoded_(av_frame_alloc()) {}

void PicturePump::run() {
    // "orvelo.transcode.video" cut to the 15 characters a thread name holds.
    pthread_setname_np(pthread_self(), "orvelo.tc.video");
    if (!decoded_) run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
    const auto gridComplete = [this] { return setup_.grid && setup_.grid->complete(); };
    while (!run_.stopped() && !gridComplete()) {
        std::optional<PacketPtr> packet = packets_.pop();
        if (!packet) break;
        decode(packet->get());
    }
    if (!run_.stopped() && !gridComplete()) decode(nullptr);
    if (setup_.grid && !run_.stopped()) writeHeld(setup_.grid->finish());
    // The grid may end before the source does: the rest of the source is not needed.
    packets_.stopConsuming();
    if (!run_.stopped()) encode(nullptr);
    muxer_.finishProducing();
}

// Failures are left in the run, which stops every thread.
void PicturePump::decode(const AVPacket* packet) {
    const int sent = avcodec_send_packet(setup_.decoder.get(), packet);
    // A damaged packet is skipped, as players do; the decoder conceals what it lost.
    if (sent == AVERROR_INVALIDDATA) return;
    if (sent < 0 && sent != AVERROR_EOF) {
        run_.readerFailed(errorText(sent, QStringLiteral("decode failed")));
        return;
    }
    while (!run_.stopped() && !(setup_.grid && setup_.grid->complete())) {
        const int received = avcodec_receive_frame(setup_.decoder.get(), decoded_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) {
            run_.readerFailed(errorText(received, QStringLiteral("decode failed")));
            return;
        }
        if (setup_.grid)
            takeOnGrid(decoded_.get());
        else
            take(decoded_.get());
        av_frame_unref(decoded_.get());
    }
}

// The source's own timing: every picture at its own time, a picture that does not come after
// the one before dropped (a movie's times only go forward).
bool PicturePump::take(AVFrame* decoded) {
    const std::int64_t duration = decoded->pkt_duration;
    const std::int64_t presentation = presentationOf(*decoded);
    if (lastPresentation_ && presentation <= *lastPresentation_) return true;
    lastPresentation_ = presentation;
    FramePtr picture = convert(*decoded);
    if (!picture) return false;
    picture->pts = presentation;
    durations_.push_back(duration);
    return encode(picture.get());
}

// A bare stream's pictures carry no time: each comes one of its own durations after the last.
std::int64_t PicturePump::presentationOf(const AVFrame& decoded) const {
    if (decoded.best_effort_timestamp != AV_NOPTS_VALUE) return decoded.best_effort_timestamp - setup_.origin;
    return lastPresentation_ ? *lastPresentation_ + std::max<std::int64_t>(decoded.pkt_duration, 1) : 0;
}

bool PicturePump::takeOnGrid(AVFrame* decoded) {
    const std::int64_t presentation = presentationOf(*decoded);
    lastPresentation_ = presentation;
    const AVRational base = setup_.sourceTimeBase;
    const std::int64_t repeats = setup_.grid->arrive(MediaTime{presentation * base.num, base.den});
    if (!writeHeld(repeats)) return false;
    // The newest due picture is held; one it replaces before any frame needed it is dropped
    // without being converted.
    if (!held_) held_.reset(av_frame_alloc());
    if (!held_) {
        run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
        return false;
    }
    av_frame_unref(held_.get());
    av_frame_move_ref(held_.get(), decoded);
    return true;
}

// The held picture, converted once, written as the next `repeats` frames of the grid.
bool PicturePump::writeHeld(std::int64_t repeats) {
    if (repeats <= 0 || !held_) return true;
    const FramePtr picture = convert(*held_);
    if (!picture) return false;
    const std::int64_t first = setup_.grid->written() - repeats;
    for (std::int64_t k = first; k < first + repeats && !run_.stopped(); ++k) {
        // The encoder keeps its own reference to the picture's pixels, so repeats share them.
        FramePtr frame(av_frame_clone(picture.get()));
        if (!frame) {
            run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
            return false;
        }
        frame->pts = k;
        durations_.push_back(1);
        if (!encode(frame.get())) return false;
    }
    return !run_.stopped();
}

// The picture in the encoder's pixel format and size, in a buffer from the pump's pool: the
// encoder may still be reading earlier ones.
FramePtr PicturePump::convert(const AVFrame& source) {
    AVCodecContext* encoder = setup_.encoder.get();
    if (!pool_) {
        const int bytes = av_image_get_buffer_size(encoder->pix_fmt, encoder->width, encoder->height, kRowAlignment);
        if (bytes > 0) pool_.reset(av_buffer_pool_init(std::size_t(bytes), nullptr));
    }
    FramePtr picture(av_frame_alloc());
    AVBufferRef* buffer = pool_ ? av_buffer_pool_get(pool_.get()) : nullptr;
    if (!picture || !buffer) {
        av_buffer_unref(&buffer);
        run_.writerFailed(errorText(AVERROR(ENOMEM), QStringLiteral("encode failed")));
        return nullptr;
    }
    picture->buf[0] = buffer;
    av_image_fill_arrays(picture->data, picture->linesize, buffer->data, encoder->pix_fmt, encoder->width,
                         encoder->height, kRowAlignment);
    picture->format = encoder->pix_fmt;
    picture->width = encoder->width;
    picture->height = encoder->height;
    picture->sample_aspect_ratio = encoder->sample_aspect_ratio;
    if (!scaler_.scale(source, *picture)) {
        run_.writerFailed(QStringLiteral("encode failed"));
        return nullptr;
    }
    return picture;
}

bool PicturePump::encode(AVFrame* picture) {
    AVCodecContext* encoder = setup_.encoder.get();
    const int sent = avcodec_send_frame(encoder, picture);
    if (sent < 0) {
        run_.writerFailed(errorText(sent, QStringLiteral("encode failed")));
        return false;
    }
    while (!run_.stopped()) {
        PacketPtr packet(av_packet_alloc());
        const int received = packet ? avcodec_receive_packet(encoder, packet.get()) : AVERROR(ENOMEM);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) {
            run_.writerFailed(errorText(received, QStringLiteral("encode failed")));
            return false;
        }
        // Intra-only: packets leave in the order their pictures went in.
        if (!durations_.empty()) {
            if (packet->duration <= 0) packet->duration = durations_.front();
            durations_.pop_front();
        }
        packet->stream_index = setup_.output->index;
        av_packet_rescale_ts(packet.get(), encoder->time_base, setup_.output->time_base);
        if (!muxer_.push(std::move(packet))) return false;
    }
    return false;
}

}  // namespace orvelo
