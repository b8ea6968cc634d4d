#pragma once

// One picture format's way of turning source rows into gamma-encoded R′G′B′, one plane
// per component in pixel order. The preview's box filter reads every format through it.

#include <cstdint>

#include "player/EnginePicture.h"

namespace orvelo {

// 1.0 in the row sums. Twice 876 keeps 10-bit luma exact, and 36 taps (the most one
// preview pixel averages) of it still fit 16 bits.
constexpr int32_t kPreviewUnit = 1752;
// Planes run this far past their last pixel, so that any column's taps read as a run.
constexpr int32_t kPreviewTapRun = 6;

// The source rows one preview row averages: first, first + stride, … below end.
struct PreviewSourceLines {
    int32_t first = 0;
    int32_t end = 1;
    int32_t stride = 1;
};

class PreviewRowDecoder {
public:
    virtual ~PreviewRowDecoder() = default;

    // Writes every plane entry below paddedWidth(width): for each column, the sum over
    // `lines` of its value, each tap clamped to 0…kPreviewUnit on its own.
    virtual void decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, uint16_t* red,
                            uint16_t* green, uint16_t* blue) const = 0;
    // Plane length for a row of `width` pixels: the decoded pixels (the width, or more),
    // then kPreviewTapRun entries.
    virtual int32_t paddedWidth(int32_t width) const = 0;
};

}  // namespace orvelo
