#include "engine/base/FfmpegPointers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace orvelo::engine {

void CodecContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

}  // namespace orvelo::engine
