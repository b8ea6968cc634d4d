#pragma once

// Made-up v210 pictures for the compositor and fade tests, and readers of what they hold.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine::test {

struct V210Components {
    uint32_t first;
    uint32_t second;
    uint32_t third;
};

// One pixel's luma with the chroma of its pair.
struct V210Sample {
    uint32_t y;
    uint32_t cb;
    uint32_t cr;
};

uint32_t packV210Word(V210Components components);
V210Components unpackV210Word(uint32_t word);

// One colour over every pixel, the row padding included.
RetainedPixelBuffer flatV210Picture(int32_t width, int32_t height, uint32_t y, uint32_t cb, uint32_t cr);

// Each pixel's luma from `sampleAt`, each pair's chroma from its first pixel; the last
// group's pixels beyond the width repeat the last pixel.
RetainedPixelBuffer v210PictureOf(int32_t width, int32_t height,
                                  const std::function<V210Sample(int32_t line, int32_t column)>& sampleAt);

// Every word names where it stands: its components are the picture's tag, the six-pixel
// group and the row, so a test can tell which picture and place a copied word came from.
RetainedPixelBuffer placeTaggedV210Picture(int32_t width, int32_t height, uint32_t tag);

// Fills all of a picture's memory, padding included, with one word.
void fillV210Words(PixelBuffer& picture, uint32_t word);

uint32_t v210WordAt(const PixelBuffer& picture, int32_t line, size_t word);
size_t v210WordsPerRow(const PixelBuffer& picture);
// Words of a row that carry the width's pixels.
size_t v210WidthWordCount(const PixelBuffer& picture);

// The 10-bit luma of one pixel, and the mean over the whole width of every row.
uint32_t v210LumaAt(const PixelBuffer& picture, int32_t line, int32_t column);
double v210MeanLuma(const PixelBuffer& picture);
V210Sample v210SampleAt(const PixelBuffer& picture, int32_t line, int32_t column);

}  // namespace orvelo::engine::test
