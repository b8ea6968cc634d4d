/*
 * Reads back the frame number drawn as light and dark cells along the top of a picture. For each
 * cell it averages the brightness of a small patch at the centre, turns that into a bit and shifts
 * it into the number. The other two entry points only supply arguments to the general reader, and
 * an unsupported pixel format ends in -1.
 */
#include "FrameBand.h"

#include <optional>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"

namespace orvelo::engine::test {

namespace {

uint32_t littleEndianWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Brightness of one pixel from 0 (black) to 1 (white), in the format's own range.
std::optional<double> brightness(const uint8_t* row, uint32_t pixelFormat, int x) {
    if (pixelFormat == kPixelFormatV210) {
        // Six pixels per 16 bytes; luma sits in these (word, bit shift) places.
        static constexpr int kWord[6] = {0, 1, 1, 2, 3, 3};
        static constexpr int kShift[6] = {10, 0, 20, 10, 0, 20};
        // Pixel 8 lies in the second group, at byte 16, as its pixel 2: word 1, shifted right by
        // 20.
        const uint8_t* group = row + (x / 6) * 16;
        const int k = x % 6;
        const uint32_t luma = (littleEndianWord(group + 4 * kWord[k]) >> kShift[k]) & 0x3FF;
        // Ten-bit video range: 64 is black and 940 is white, so codes beyond them fall slightly
        // outside 0 to 1.
        return (double(luma) - 64.0) / (940.0 - 64.0);
    }
    if (pixelFormat == kPixelFormatBGRA) {
        const uint8_t* pixel = row + x * 4;
        return (double(pixel[0]) + pixel[1] + pixel[2]) / (3.0 * 255.0);
    }
    // The bytes run Cb, Y, Cr, Y, so luma is at the odd offsets, with 16 as black and 235 as
    // white.
    if (pixelFormat == kPixelFormat2vuy) return (double(row[x * 2 + 1]) - 16.0) / 219.0;
    return std::nullopt;
}

}  // namespace

int64_t readFrameBand(const uint8_t* data, uint32_t pixelFormat, int width, int height, size_t bytesPerRow) {
    if (!data || width < kFrameBandBits * 3 || height < 8) return -1;
    const int centreRow = int(height * kFrameBandHeightFraction / 2);
    int64_t number = 0;
    for (int cell = 0; cell < kFrameBandBits; ++cell) {
        // At width 320 a cell is 20 pixels wide, so the centres run from 10 to 310.
        const int centreX = int((cell + 0.5) * width / kFrameBandBits);
        // Average a small patch so that codec noise on single pixels does not matter.
        double sum = 0;
        int samples = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const auto value = brightness(data + bytesPerRow * size_t(centreRow + dy), pixelFormat, centreX + dx);
                if (!value) return -1;
                sum += *value;
                ++samples;
            }
        }
        const double level = sum / samples;
        // Levels from 0.3 to 0.7 reject the whole picture rather than guess a bit. Final cells of
        // light, dark, light after thirteen dark ones give 5; sixteen light cells give 65535.
        if (level > 0.7)
            number = number * 2 + 1;
        else if (level < 0.3)
            number = number * 2;
        else
            return -1;
    }
    return number;
}

int64_t readFrameBand(const PixelBuffer& picture) {
    return readFrameBand(picture.data(), picture.pixelFormat(), picture.width(), picture.height(),
                         picture.bytesPerRow());
}

int64_t readV210FrameBand(const uint8_t* v210, int width, int height, size_t bytesPerRow) {
    return readFrameBand(v210, kPixelFormatV210, width, height, bytesPerRow);
}

}  // namespace orvelo::engine::test
