/*
 * Builds and checks v210 pictures by reading and writing the 32-bit words of a pixel buffer's rows
 * directly. The fillers work on the stored length of a row, so they also cover bytes past the
 * picture's width, while the check for legal black stops at the words the width needs.
 */
#include "V210Pictures.h"

#include <array>
#include <cstring>

#include "engine/base/FourCC.h"
#include "engine/picture/TransitionBlend.h"
#include "engine/picture/V210WordBlend.h"

namespace orvelo::engine::test {

namespace {

// Lowest byte first on every host, so 0x20010200 lands in memory as 00 02 01 20.
void storeWord(uint8_t* bytes, uint32_t word) {
    bytes[0] = uint8_t(word);
    bytes[1] = uint8_t(word >> 8);
    bytes[2] = uint8_t(word >> 16);
    bytes[3] = uint8_t(word >> 24);
}

}  // namespace

RetainedPixelBuffer blackV210Picture(int32_t width, int32_t height, bool fullRange) {
    // A word holds three 10-bit samples from bit 0 up. 0x20010200 is 512, 64, 512 (Cb Y Cr) and
    // 0x04080040 is 64, 512, 64 (Y Cb Y). As Cb equals Cr, two words repeat over the four-word
    // v210 group.
    const uint32_t first = fullRange ? 0x20000200u : 0x20010200u;
    const uint32_t second = fullRange ? 0x00080000u : 0x04080040u;
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* row = picture->row(line);
        for (size_t offset = 0; offset + 8 <= picture->bytesPerRow(); offset += 8) {
            storeWord(row + offset, first);
            storeWord(row + offset + 4, second);
        }
    }
    return picture;
}

RetainedPixelBuffer filledV210Picture(int32_t width, int32_t height, uint8_t fill) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    std::memset(picture->data(), fill, picture->dataSize());
    return picture;
}

bool isLegalBlackV210(const PixelBuffer& picture) {
    if (picture.pixelFormat() != kPixelFormatV210) return false;
    const std::array<uint32_t, 4> black = TransitionBlend::packColorWords(0);
    const size_t words = v210WidthWords(picture.width());
    for (int32_t line = 0; line < picture.height(); ++line) {
        const uint32_t* row = v210RowWords(picture, line);
        for (size_t word = 0; word < words; ++word) {
            // The colour's pattern is four words long, so the word's place within its group picks
            // the one to compare.
            if (row[word] != black[word % 4]) return false;
        }
    }
    return true;
}

void paintGreyWords(PixelBuffer& picture, int32_t line, int words) {
    // Y, Cb and Cr all at 512.
    constexpr uint32_t kGrey = 512u | (512u << 10) | (512u << 20);
    // Half the row in bytes, rounded down to a whole word: a half of 10 bytes would start at byte
    // 8. The caller keeps `words` within the rest of the row, as nothing here limits it.
    uint8_t* middle = picture.row(line) + picture.bytesPerRow() / 2 / 4 * 4;
    for (int index = 0; index < words; ++index) storeWord(middle + index * 4, kGrey);
}

}  // namespace orvelo::engine::test
