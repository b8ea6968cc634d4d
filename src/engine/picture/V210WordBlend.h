#pragma once

// Weighted mixing of v210 words: each of a word's three 10-bit components becomes
// (a × (256 − weight) + b × weight + 128) >> 8, with weight out of 256 for b. Working on
// the packed words keeps a blend free of any conversion; the row kernels are what the
// compositor and fades run per frame.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

class PixelBuffer;

// Largest weight: all of b.
constexpr uint32_t kV210FullWeight = 256;

// Words of a v210 row that carry the width's pixels: whole six-pixel groups of four words.
size_t v210WidthWords(int32_t width);
// True when A is v210, B and out are v210 of A's size, all three hold pixels and out is
// neither A nor B.
bool v210BlendFits(const PixelBuffer& a, const PixelBuffer& b, const PixelBuffer& out);
const uint32_t* v210RowWords(const PixelBuffer& picture, int32_t line);
uint32_t* v210RowWords(PixelBuffer& picture, int32_t line);

void blendV210Row(const uint32_t* a, const uint32_t* b, uint32_t* out, size_t words, uint32_t weightB);

// Blends a row toward one repeated six-pixel group; words is a whole number of groups.
void blendV210RowTowardGroup(const uint32_t* row, const std::array<uint32_t, 4>& group, uint32_t* out, size_t words,
                             uint32_t weightGroup);

// Cross-fades whole pictures with weight t for B (0..1, rounded to 256ths, halves to
// even), each row up to the width; rows advance by each picture's own row length. False
// when the pictures do not fit (v210BlendFits).
bool blendV210Buffers(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, float t);

}  // namespace orvelo::engine
