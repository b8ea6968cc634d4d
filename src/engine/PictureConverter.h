#pragma once

// Converts decoded pictures into the engine's picture formats: swscale to 10-bit
// 4:2:2 and libavcodec's v210 encoder to pack it (SIMD), or swscale straight to BGRA,
// 2vuy, l10r or l64r. One converter serves one source layout and raster.

#include <cstdint>
#include <memory>

#include "engine/PixelBuffer.h"

struct AVFrame;
struct AVCodecContext;
struct AVPacket;
struct SwsContext;

namespace orvelo::engine {

class PixelBufferPool;

class PictureConverter {
public:
    // Null when the source layout or the target format cannot be converted.
    // `sourceLayout` is an AVPixelFormat.
    static std::unique_ptr<PictureConverter> create(int sourceLayout, int width, int height, uint32_t targetFormat);
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    bool accepts(const AVFrame& frame) const;
    // A picture from the converter's pool holding `frame`; empty on failure.
    RetainedPixelBuffer convert(const AVFrame& frame);

    uint32_t targetFormat() const { return targetFormat_; }

private:
    PictureConverter(int sourceLayout, int width, int height, uint32_t targetFormat);
    bool setUp();
    bool packV210(const AVFrame& planar, PixelBuffer& picture);
    // Tells swscale the frame's matrix and range when they differ from the last frame's.
    void applyColourOf(const AVFrame& frame);

    const int sourceLayout_;
    const int width_;
    const int height_;
    const uint32_t targetFormat_;
    SwsContext* scaler_ = nullptr;  // null when the source is already 10-bit 4:2:2 for v210
    AVFrame* planar422_ = nullptr;  // swscale's output on the way to v210
    AVCodecContext* v210Encoder_ = nullptr;
    AVPacket* packed_ = nullptr;  // the encoder's output, reused per picture
    int appliedColour_ = -1;
    std::unique_ptr<PixelBufferPool> pool_;
};

}  // namespace orvelo::engine
