#pragma once

// Owning pointers for the FFmpeg objects of a conversion, each freed by its own function, and
// the text of an FFmpeg error.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace orvelo {

struct FfmpegFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};

using PacketPtr = std::unique_ptr<AVPacket, FfmpegFree>;
using FramePtr = std::unique_ptr<AVFrame, FfmpegFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, FfmpegFree>;
using ScalerPtr = std::unique_ptr<SwsContext, FfmpegFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, FfmpegFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, FfmpegFree>;

// FFmpeg's description of `code`, or `fallback` when it has none.
QString errorText(int code, const QString& fallback);

}  // namespace orvelo
