/*
 * Decodes a video file with FFmpeg's own libraries and nothing of the engine, as a yardstick for
 * benchmarks. One helper owns the demuxer and decoder for a single pass and hands each decoded
 * picture to a callback, which can end the pass early. Two functions build on it: one converts
 * every picture to 10-bit 4:2:2, packs it as v210 and counts the results, the other times opening,
 * seeking and decoding up to one wanted frame. Both return -1 when the file cannot be opened for
 * decoding.
 */
#include "PlainFfmpegDecode.h"

#include <chrono>

#include "BenchClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace orvelo::engine::bench {

namespace {

// Each early return in the constructor leaves `decoder` null, so callers must check ok() before
// decode(). The destructor copes with a half-built object, since both FFmpeg calls accept null.
struct PlainDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;

    explicit PlainDecoder(const std::string& path) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(format, nullptr) < 0) return;
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0) return;
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        // Zero lets FFmpeg pick the thread count from the processors available.
        decoder->thread_count = 0;
        // Freeing also resets the pointer to null, which is what makes ok() report the failure.
        if (avcodec_open2(decoder, codec, nullptr) < 0) avcodec_free_context(&decoder);
    }
    ~PlainDecoder() {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    bool ok() const { return decoder != nullptr; }

    // Calls `use` for each decoded picture until it returns false or the file ends.
    template <typename Use>
    void decode(Use use) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // `pending` means a packet, or the final null one, still has to be sent; nothing new is
        // read until it is.
        bool pending = false;
        bool draining = false;
        while (true) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                const bool more = use(*frame);
                av_frame_unref(frame);
                if (!more) break;
                continue;
            }
            // Either the end of the stream after draining or a decoding error; both end the pass.
            if (received != AVERROR(EAGAIN)) break;
            if (!pending) {
                if (draining) break;
                if (av_read_frame(format, packet) < 0) {
                    // The null packet sent next makes the decoder release the pictures it still
                    // holds back.
                    draining = true;
                } else if (packet->stream_index != stream) {
                    av_packet_unref(packet);
                    continue;
                }
                pending = true;
            }
            // EAGAIN: a picture became ready first; send the packet on the next turn.
            if (avcodec_send_packet(decoder, draining ? nullptr : packet) == AVERROR(EAGAIN)) continue;
            pending = false;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

}  // namespace

int64_t decodeAllPlain(const std::string& path) {
    PlainDecoder plain(path);
    if (!plain.ok()) return -1;
    SwsContext* scaler = nullptr;
    AVFrame* planar = av_frame_alloc();
    AVCodecContext* packer = nullptr;
    AVPacket* packed = av_packet_alloc();
    int64_t count = 0;
    plain.decode([&](const AVFrame& frame) {
        // The encoder and scaler are set up once, from the first picture's size and format.
        if (!packer) {
            const AVCodec* v210 = avcodec_find_encoder(AV_CODEC_ID_V210);
            packer = avcodec_alloc_context3(v210);
            packer->width = frame.width;
            packer->height = frame.height;
            packer->pix_fmt = AV_PIX_FMT_YUV422P10LE;
            packer->time_base = AVRational{1, 25};
            avcodec_open2(packer, v210, nullptr);
        }
        const AVFrame* source = &frame;
        if (frame.format != AV_PIX_FMT_YUV422P10LE) {
            if (!scaler) {
                scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                        frame.height, AV_PIX_FMT_YUV422P10LE, SWS_BICUBIC, nullptr, nullptr, nullptr);
                planar->format = AV_PIX_FMT_YUV422P10LE;
                planar->width = frame.width;
                planar->height = frame.height;
                av_frame_get_buffer(planar, 0);
            }
            // The encoder may still hold a reference to the last buffer, so this gets a fresh one
            // if it is shared.
            av_frame_make_writable(planar);
            sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planar->data, planar->linesize);
            source = planar;
        }
        avcodec_send_frame(packer, source);
        if (avcodec_receive_packet(packer, packed) == 0) ++count;
        av_packet_unref(packed);
        return true;
    });
    sws_freeContext(scaler);
    av_frame_free(&planar);
    avcodec_free_context(&packer);
    av_packet_free(&packed);
    return count;
}

double secondsToOneFramePlain(const std::string& path, int64_t frame, double fps) {
    const auto start = std::chrono::steady_clock::now();
    PlainDecoder plain(path);
    if (!plain.ok()) return -1;
    const AVStream* stream = plain.format->streams[plain.stream];
    const double target = double(frame) / fps;
    // Lands on a keyframe at or before the target, so the pictures between are decoded and skipped
    // below. The decoder has had no packets yet and needs no flush.
    av_seek_frame(plain.format, plain.stream, int64_t(target / av_q2d(stream->time_base)), AVSEEK_FLAG_BACKWARD);
    double seconds = -1;
    plain.decode([&](const AVFrame& picture) {
        // Half a frame of tolerance absorbs timestamp rounding: for frame 100 at 25 fps the target
        // is 4.00 s, so 3.96 + 0.02 is skipped and 4.00 + 0.02 accepted.
        if (double(picture.best_effort_timestamp) * av_q2d(stream->time_base) + 0.5 / fps < target) return true;
        seconds = secondsSince(start);
        return false;
    });
    // Still -1 if the file ended before the target was reached.
    return seconds;
}

}  // namespace orvelo::engine::bench
