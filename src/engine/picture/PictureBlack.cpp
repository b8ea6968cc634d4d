#include "engine/picture/PictureBlack.h"

#include <cstdint>
#include <cstring>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

namespace {

// v210 legal black: six pixels in four little-endian words, Cb Y Cr packed per word.
constexpr uint32_t kV210BlackWords[4] = {0x20010200, 0x04080040, 0x20010200, 0x04080040};
// 2vuy legal black: bytes Cb Y Cr Y = 80 10 80 10.
constexpr uint8_t k2vuyBlackBytes[4] = {0x80, 0x10, 0x80, 0x10};

void repeatPattern(uint8_t* data, size_t size, const void* pattern, size_t patternSize) {
    size_t offset = 0;
    for (; offset + patternSize <= size; offset += patternSize) std::memcpy(data + offset, pattern, patternSize);
    if (offset < size) std::memcpy(data + offset, pattern, size - offset);
}

}  // namespace

void fillPixelBufferWithBlack(PixelBuffer& picture) {
    uint8_t* data = picture.data();
    const size_t size = picture.dataSize();
    if (data == nullptr || size < 4) return;
    switch (picture.pixelFormat()) {
    case kPixelFormatV210: {
        uint8_t pattern[sizeof kV210BlackWords];
        // The words are little-endian whatever the host.
        for (size_t word = 0; word < 4; ++word)
            for (size_t byte = 0; byte < 4; ++byte)
                pattern[word * 4 + byte] = uint8_t(kV210BlackWords[word] >> (8 * byte));
        repeatPattern(data, size, pattern, sizeof pattern);
        break;
    }
    case kPixelFormat2vuy: repeatPattern(data, size, k2vuyBlackBytes, sizeof k2vuyBlackBytes); break;
    default: std::memset(data, 0, size); break;
    }
}

}  // namespace orvelo::engine
