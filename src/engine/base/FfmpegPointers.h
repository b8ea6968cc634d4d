#pragma once

// Owning pointers to FFmpeg's decoder and scaler objects, each freed the way FFmpeg asks.
// The header names FFmpeg's types only, so that a header of ours can hold one without FFmpeg's.

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace orvelo::engine {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const;
};
struct PacketFree {
    void operator()(AVPacket* packet) const;
};
struct FrameFree {
    void operator()(AVFrame* frame) const;
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const;
};

using CodecContextPointer = std::unique_ptr<AVCodecContext, CodecContextFree>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFree>;
using FramePointer = std::unique_ptr<AVFrame, FrameFree>;

}  // namespace orvelo::engine
