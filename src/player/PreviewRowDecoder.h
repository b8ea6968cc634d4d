#pragma once

// One picture format's way of turning a source row into gamma-encoded R′G′B′ in 0…1,
// one float plane per component. The preview's box filter reads every format through it.

#include <cstdint>

#include "player/EnginePicture.h"

namespace orvelo {

// The source rows one preview row averages: first, first + stride, … below end.
struct PreviewSourceLines {
    int32_t first = 0;
    int32_t end = 1;
    int32_t stride = 1;
};

class PreviewRowDecoder {
public:
    virtual ~PreviewRowDecoder() = default;

    // Writes every plane entry below paddedWidth(width): the sum over `lines` of each
    // column's value (the box filter's sum down its columns, in one pass).
    virtual void decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, float* red, float* green,
                            float* blue) const = 0;
    // Plane length for a row of `width` pixels.
    virtual int32_t paddedWidth(int32_t width) const { return width; }
    // Where a column's value lies in the planes; a decoder may order them as suits it.
    virtual int32_t planeIndex(int32_t column) const { return column; }
};

}  // namespace orvelo
