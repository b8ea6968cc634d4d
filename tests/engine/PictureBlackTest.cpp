/*
 * Checks that filling a picture with black writes the right repeating 32-bit words over its whole
 * memory.
 */
#include "engine/picture/PictureBlack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {
namespace {

// Builds the word from the lowest byte up, so the result does not depend on the host's byte order.
uint32_t wordAt(const uint8_t* data, size_t offset) {
    return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
           uint32_t(data[offset + 3]) << 24;
}

TEST(PictureBlack, PaintsLegalBlackInEveryFormat) {
    struct Case {
        uint32_t format;
        std::vector<uint32_t> repeatingWords;
    };
    // V210 packs three 10-bit values per word, lowest first: 0x20010200 is 512, 64, 512 and
    // 0x04080040 is 64, 512, 64.
    const Case cases[] = {
        // Y 64, Cb/Cr 512: legal black on SDI, never the reserved Y 0.
        {kPixelFormatV210, {0x20010200, 0x04080040}},
        // Bytes Cb Y Cr Y = 80 10 80 10.
        {kPixelFormat2vuy, {0x10801080}},
        {kPixelFormatBGRA, {0}},
        {kPixelFormatL10r, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        PixelBuffer* picture = PixelBuffer::create(c.format, 96, 6);
        ASSERT_NE(picture, nullptr);
        // No expected word contains 0xAB, so an unpainted word fails.
        std::memset(picture->data(), 0xAB, picture->dataSize());
        fillPixelBufferWithBlack(*picture);
        const size_t words = picture->dataSize() / 4;
        for (size_t i = 0; i < words; ++i) {
            ASSERT_EQ(wordAt(picture->data(), i * 4), c.repeatingWords[i % c.repeatingWords.size()]) << i;
        }
        picture->release();
    }
}

}  // namespace
}  // namespace orvelo::engine
