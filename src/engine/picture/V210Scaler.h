#pragma once

// Fits a v210 picture of one raster into a v210 picture of another, whole and centred,
// with legal black (Y 64, Cb and Cr 512) in the bars: letterbox or pillarbox. The
// transition window uses it when the next clip's raster differs from the one on air.
// Rows are unpacked to planar 10-bit 4:2:2, scaled by swscale and packed again; the
// scaler and the scratch planes stay for as long as the pair of rasters does, so scaling
// one clip's frames allocates nothing once warmed up. Only the words of a row's groups are
// written, never the padding after them.
//
// No lock: owned and called by one thread (the decoder thread, for a transition window).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/PixelBuffer.h"

struct SwsContext;

namespace orvelo::engine {

class V210Scaler {
public:
    V210Scaler();
    ~V210Scaler();
    V210Scaler(const V210Scaler&) = delete;
    V210Scaler& operator=(const V210Scaler&) = delete;

    // Scales all of `source` into `out` by min(out width / source width, out height /
    // source height), centred on black, and gives `out` the source's attachments (the
    // clean aperture scaled with the picture). False, with `out` untouched, when either
    // picture is not v210 or empty, or when the scaler cannot be set up; false with `out`
    // partly written should swscale fail part way.
    bool scaleInto(const PixelBuffer& source, PixelBuffer& out);

private:
    struct Rasters {
        int32_t sourceWidth = 0;
        int32_t sourceHeight = 0;
        int32_t outWidth = 0;
        int32_t outHeight = 0;
        bool operator==(const Rasters&) const = default;
    };
    // Where the scaled picture lands in the out raster; x is even so that chroma pairs
    // stay whole.
    struct Placement {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    // 10-bit samples, one row every `stride`; rows run on to whole v210 groups.
    struct SamplePlane {
        std::vector<uint16_t> memory;
        uint16_t* origin = nullptr;  // sample (0, 0)
        size_t stride = 0;
        // Sized for `rows` rows of `samples` each, filled with `value`, with sample
        // (alignedColumn, alignedRow) on a 64-byte boundary.
        void allocate(size_t samples, int32_t rows, uint16_t value, int32_t alignedColumn, int32_t alignedRow);
        uint16_t* row(int32_t line) const { return origin + stride * size_t(line); }
    };
    struct SwsContextFree {
        void operator()(SwsContext* context) const;
    };

    static Placement fit(const Rasters& rasters);
    bool prepare(const Rasters& rasters);
    void unpackSource(const PixelBuffer& source, int32_t first, int32_t lines);
    // The out rows the band completes, negative when swscale fails.
    int scaleBand(int32_t first, int32_t lines);
    void packOut(PixelBuffer& out, int32_t first, int32_t lines);

    Rasters rasters_;
    Placement placement_;
    std::unique_ptr<SwsContext, SwsContextFree> scaler_;
    SamplePlane source_[3];  // Y, Cb, Cr of one band of source rows
    SamplePlane out_[3];     // Y, Cb, Cr of the out raster, black outside the placement
};

}  // namespace orvelo::engine
