/*
 * Calls FFmpeg's own free functions for the owning pointers; three of them take the pointer's
 * address and null it, which here touches only the local parameter.
 */
#include "engine/base/FfmpegPointers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace orvelo::engine {

void CodecContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void ScalerFree::operator()(SwsContext* scaler) const { sws_freeContext(scaler); }

}  // namespace orvelo::engine
