#pragma once

// One picture format's way of turning a source row into gamma-encoded R′G′B′ in 0…1,
// one float plane per component. The preview's box filter reads every format through it.

#include <cstdint>

#include "player/EnginePicture.h"

namespace orvelo {

class PreviewRowDecoder {
public:
    virtual ~PreviewRowDecoder() = default;
    // How a decoded row meets what the planes hold: replaces it, or is added to it (the
    // box filter sums an output row's source rows straight into its planes).
    enum class Write { Replace, Add };

    // Writes (or adds to) every plane entry below paddedWidth(width).
    virtual void decodeRow(const EnginePicture& picture, int32_t line, Write write, float* red, float* green,
                           float* blue) = 0;
    // Plane length for a row of `width` pixels.
    virtual int32_t paddedWidth(int32_t width) const { return width; }
    // Where a column's value lies in the planes; a decoder may order them as suits it.
    virtual int32_t planeIndex(int32_t column) const { return column; }
};

}  // namespace orvelo
