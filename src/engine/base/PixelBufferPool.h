#pragma once

// Hands out pictures of one format and raster and takes their memory back when the
// last reference goes, so that a running decoder stops allocating once warmed up.
// Pictures may outlive the pool; they are then freed instead of returned.

#include <cstdint>
#include <memory>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class PixelBufferPoolState;

class PixelBufferPool {
public:
    PixelBufferPool(uint32_t pixelFormat, int32_t width, int32_t height);
    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;

    // A picture with default attachments, reused when one is free; empty when the
    // format or raster cannot be allocated.
    RetainedPixelBuffer acquire();

    uint32_t pixelFormat() const { return pixelFormat_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Pictures waiting for reuse.
    size_t freeCount() const;

private:
    const uint32_t pixelFormat_;
    const int32_t width_;
    const int32_t height_;
    std::shared_ptr<PixelBufferPoolState> state_;
};

}  // namespace orvelo::engine
