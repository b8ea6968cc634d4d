/*
 * Sums the sampled rows of a BGRA picture down their columns into separate red, green and blue
 * planes, after a table has turned each 8-bit code into preview units.
 */
#include "player/PreviewBgraRows.h"

#include <algorithm>
#include <array>

namespace orvelo {
namespace {

// Each 8-bit code in preview units, to the nearest.
constexpr std::array<uint16_t, 256> kUnits = [] {
    std::array<uint16_t, 256> units{};
    // Numerator and divisor are doubled so that adding 255 rounds by exactly half a step in
    // integers. Code 0 gives 0 and code 255 gives kPreviewUnit itself.
    for (int32_t code = 0; code < 256; ++code) units[size_t(code)] = uint16_t((code * kPreviewUnit * 2 + 255) / 510);
    return units;
}();

}  // namespace

bool PreviewBgraRows::rowsHoldWidth(const EnginePicture& picture) {
    return picture.bytesPerRow() >= size_t(picture.width()) * 4;
}

int32_t PreviewBgraRows::paddedWidth(int32_t width) const { return width + kPreviewTapRun; }

void PreviewBgraRows::decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines,
                                 uint16_t* __restrict red, uint16_t* __restrict green,
                                 uint16_t* __restrict blue) const {
    const int32_t width = picture.width();
    // The planes are added to below, so they start from zero. The padding is cleared too, because
    // the box filter's run sums read past the last pixel.
    std::fill_n(red, paddedWidth(width), uint16_t(0));
    std::fill_n(green, paddedWidth(width), uint16_t(0));
    std::fill_n(blue, paddedWidth(width), uint16_t(0));
    for (int32_t line = lines.first; line < lines.end; line += lines.stride) {
        const uint8_t* row = picture.row(line);
        for (int32_t x = 0; x < width; ++x) {
            blue[x] = uint16_t(blue[x] + kUnits[row[4 * x]]);
            green[x] = uint16_t(green[x] + kUnits[row[4 * x + 1]]);
            red[x] = uint16_t(red[x] + kUnits[row[4 * x + 2]]);
        }
    }
}

}  // namespace orvelo
