#include "player/PreviewBgraRows.h"

#include <algorithm>

namespace orvelo {

bool PreviewBgraRows::rowsHoldWidth(const EnginePicture& picture) {
    return picture.bytesPerRow() >= size_t(picture.width()) * 4;
}

void PreviewBgraRows::decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, float* __restrict red,
                                 float* __restrict green, float* __restrict blue) const {
    constexpr float kScale = 1.0f / 255.0f;
    const int32_t width = picture.width();
    std::fill_n(red, width, 0.0f);
    std::fill_n(green, width, 0.0f);
    std::fill_n(blue, width, 0.0f);
    for (int32_t line = lines.first; line < lines.end; line += lines.stride) {
        const uint8_t* row = picture.row(line);
        for (int32_t x = 0; x < width; ++x) {
            blue[x] += float(row[4 * x]) * kScale;
            green[x] += float(row[4 * x + 1]) * kScale;
            red[x] += float(row[4 * x + 2]) * kScale;
        }
    }
}

}  // namespace orvelo
