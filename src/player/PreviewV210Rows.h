#pragma once

// v210 rows (six pixels in four 32-bit words, chroma shared by pixel pairs) from 10-bit
// video range to R′G′B′ by the BT.709 or BT.601 matrix, in 16-bit fixed point, many groups
// at a time: sixteen where the processor has AVX-512BW, eight with AVX2, otherwise four.

#include "player/PreviewRowDecoder.h"

namespace orvelo {

class PreviewV210Rows final : public PreviewRowDecoder {
public:
    // The widest kernel to use where the processor has it: the four-group one runs on
    // every processor; the narrower choices let one machine time and check the kernels
    // that processors without AVX-512 (or without AVX2) run.
    enum class Kernel { Widest, UpToAvx2, FourGroups };

    explicit PreviewV210Rows(bool matrix601, Kernel widest = Kernel::Widest);

    // The row's bytes must hold every group of six pixels the width touches.
    static bool rowsHoldWidth(const EnginePicture& picture);

    void decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, uint16_t* red, uint16_t* green,
                    uint16_t* blue) const override;
    int32_t paddedWidth(int32_t width) const override;

private:
    bool matrix601_;
    int32_t groupsPerBlock_;
};

}  // namespace orvelo
