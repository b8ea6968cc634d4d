#pragma once

// 8-bit BGRA rows (key and fill output, converted pictures) as normalised R′G′B′.

#include "player/PreviewRowDecoder.h"

namespace orvelo {

class PreviewBgraRows final : public PreviewRowDecoder {
public:
    static bool rowsHoldWidth(const EnginePicture& picture);

    void decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, uint16_t* red, uint16_t* green,
                    uint16_t* blue) const override;
    int32_t paddedWidth(int32_t width) const override;
};

}  // namespace orvelo
