#pragma once

// Hand-made v210 pictures for tests that look at programme content.

#include <cstdint>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine::test {

// Black over every row: legal black (Y 64) as the word pair 0x20010200, 0x04080040, or
// full-range black (Y 0) as 0x20000200, 0x00080000.
RetainedPixelBuffer blackV210Picture(int32_t width, int32_t height, bool fullRange = false);

// A v210 picture whose every byte is `fill`, for work that only moves the bytes.
RetainedPixelBuffer filledV210Picture(int32_t width, int32_t height, uint8_t fill);

// A v210 picture holding legal black (Y 64, Cb and Cr 512) in every word of every row.
bool isLegalBlackV210(const PixelBuffer& picture);

// Writes `words` grey words into `line`, from the middle of the row on.
void paintGreyWords(PixelBuffer& picture, int32_t line, int words);

}  // namespace orvelo::engine::test
