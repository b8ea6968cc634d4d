#pragma once

// Converts decoded pictures into the engine's picture formats: swscale to 10-bit
// 4:2:2 (skipped when the decoder gives that) and our packer straight into the pooled
// v210 picture, or swscale straight to BGRA, 2vuy, l10r or l64r. Scaling and packing
// share the rows among a few threads. One converter serves one source layout and raster;
// once made it allocates no picture memory of its own per frame.

#include <cstdint>
#include <memory>

#include "engine/base/PixelBuffer.h"

struct AVFrame;
struct SwsContext;

namespace orvelo::engine {

class PixelBufferPool;
class RowBandWorkers;

class PictureConverter {
public:
    // Null when the source layout or the target format cannot be converted.
    // `sourceLayout` is an AVPixelFormat.
    static std::unique_ptr<PictureConverter> create(int sourceLayout, int width, int height, uint32_t targetFormat);
    // Whether create() would give a converter, found without its pictures and threads.
    static bool canConvert(int sourceLayout, int width, int height, uint32_t targetFormat);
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
    void packV210(const AVFrame& planar, PixelBuffer& picture);
    // Tells swscale the frame's matrix and range when they differ from the last frame's.
    void applyColourOf(const AVFrame& frame);

    const int sourceLayout_;
    const int width_;
    const int height_;
    const uint32_t targetFormat_;
    SwsContext* scaler_ = nullptr;  // null when the source is already 10-bit 4:2:2 for v210
    AVFrame* planar422_ = nullptr;  // swscale's output on the way to v210
    std::unique_ptr<RowBandWorkers> packers_;
    int appliedColour_ = -1;
    std::unique_ptr<PixelBufferPool> pool_;
};

}  // namespace orvelo::engine
