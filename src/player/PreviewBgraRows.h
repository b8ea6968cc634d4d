#pragma once

// 8-bit BGRA rows (key and fill output, converted pictures) as normalised R′G′B′.

#include "player/PreviewRowDecoder.h"

namespace orvelo {

class PreviewBgraRows final : public PreviewRowDecoder {
public:
    static bool rowsHoldWidth(const EnginePicture& picture);

    void decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, float* red, float* green,
                    float* blue) const override;
};

}  // namespace orvelo
