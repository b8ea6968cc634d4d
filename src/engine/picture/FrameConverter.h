#pragma once

// Fits every picture into the one raster a device keeps in fixed output mode: whole and
// centred on legal black (letterbox or pillarbox), as v210 from a pool of the output
// raster, so that converting a clip's frames allocates nothing once warmed up.
//
// Lock: its own mutex, a leaf, held for a whole conversion; configure() may come from
// the main thread while a run converts. The engine keeps one converter for frame
// writing and one for the decoder, so that neither waits for the other.

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/base/PixelBuffer.h"
#include "engine/picture/V210Scaler.h"

namespace orvelo::engine {

class PixelBufferPool;

class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Prepares for the output raster; false for an empty one.
    bool configure(int32_t width, int32_t height);
    // A v210 picture at the output raster: `source` itself when it is already that size,
    // else a pooled picture with `source` fitted into it. Empty for a missing source,
    // before configure(), or when `source` is not v210.
    RetainedPixelBuffer convert(const RetainedPixelBuffer& source);
    void teardown();

    int32_t width() const;
    int32_t height() const;

private:
    void teardownLocked();

    mutable std::mutex mutex_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<PixelBufferPool> pool_;
    V210Scaler scaler_;
};

}  // namespace orvelo::engine
