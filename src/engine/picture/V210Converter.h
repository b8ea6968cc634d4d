#pragma once

// Brings a picture of another engine format (BGRA stills and page pictures, clips
// decoded as 2vuy, l10r or l64r) to v210 for the output devices. RGB becomes BT.709
// Y'CbCr in video range, chroma the mean of each pair of pixels; 2vuy keeps its matrix
// and gains two bits. Pictures come from a pool made for the raster, so converting one
// clip's frames allocates nothing once warmed up. Any width works, odd ones too; the
// padding after a row's last six-pixel group is never written.
//
// Lock: its own mutex, a leaf, held for a whole conversion. The engine keeps separate
// converters where one caller must never wait for another's conversions.

#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class PixelBufferPool;

class V210Converter {
public:
    V210Converter();
    ~V210Converter();
    V210Converter(const V210Converter&) = delete;
    V210Converter& operator=(const V210Converter&) = delete;

    // A new v210 picture of the same raster and attachments (the matrix BT.709 for RGB
    // sources); empty for a missing picture or one that is already v210.
    RetainedPixelBuffer convert(const PixelBuffer* picture);
    // Frees the pool; pictures handed out stay valid.
    void release();

private:
    std::mutex mutex_;
    std::unique_ptr<PixelBufferPool> pool_;
    // One row's 10-bit samples (Y, then Cb, then Cr) between reading and packing.
    std::vector<uint16_t> rowSamples_;
};

}  // namespace orvelo::engine
