#include "engine/output/RgbaToV210.h"

#include <algorithm>

namespace orvelo::engine {

namespace {

struct Pixel {
    int r, g, b;
};

Pixel pixelAt(const uint8_t* row, uint32_t x) { return {row[4 * x], row[4 * x + 1], row[4 * x + 2]}; }

uint32_t luma(Pixel p) { return uint32_t(((47 * p.r + 157 * p.g + 16 * p.b) >> 8) + 16) & 0xFF; }

// The 8-bit codes of one pair: Cb, Y0, Cr, Y1.
struct PairCodes {
    uint32_t cb, y0, cr, y1;
};

PairCodes pairCodes(Pixel p0, Pixel p1) {
    const int r = (p0.r + p1.r) >> 1;
    const int g = (p0.g + p1.g) >> 1;
    const int b = (p0.b + p1.b) >> 1;
    return {uint32_t(((-26 * r - 87 * g + 113 * b) >> 8) + 128) & 0xFF, luma(p0),
            uint32_t(((113 * r - 102 * g - 10 * b) >> 8) + 128) & 0xFF, luma(p1)};
}

// Three 8-bit codes, each widened to 10 bits, at bits 0, 10 and 20.
uint32_t widenedWord(uint32_t first, uint32_t second, uint32_t third) {
    return (first << 2) | (second << 12) | (third << 22);
}

void storeLittleEndian(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

// The codes of the pair that starts at pixel `first`; pixels past the row's end repeat
// its last pixel, with the chroma of the pair that holds it.
PairCodes codesAt(const uint8_t* row, uint32_t width, uint32_t first) {
    const uint32_t last = width - 1;
    if (first <= last) return pairCodes(pixelAt(row, first), pixelAt(row, std::min(first + 1, last)));
    const uint32_t lastPairStart = last & ~1u;
    PairCodes repeated = pairCodes(pixelAt(row, lastPairStart), pixelAt(row, std::min(lastPairStart + 1, last)));
    repeated.y0 = repeated.y1 = luma(pixelAt(row, last));
    return repeated;
}

}  // namespace

void packRGBAToV210(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out, uint32_t outRowBytes) {
    if (width == 0) return;
    const uint32_t groups = (width + 5) / 6;
    for (uint32_t line = 0; line < height; ++line) {
        const uint8_t* row = rgba + size_t(line) * width * 4;
        uint8_t* target = out + size_t(line) * outRowBytes;
        for (uint32_t group = 0; group < groups; ++group) {
            const PairCodes a = codesAt(row, width, group * 6);
            const PairCodes b = codesAt(row, width, group * 6 + 2);
            const PairCodes c = codesAt(row, width, group * 6 + 4);
            uint8_t* words = target + size_t(group) * 16;
            storeLittleEndian(words, widenedWord(a.cb, a.y0, a.cr));
            storeLittleEndian(words + 4, widenedWord(a.y1, b.cb, b.y0));
            storeLittleEndian(words + 8, widenedWord(b.cr, b.y1, c.cb));
            storeLittleEndian(words + 12, widenedWord(c.y0, c.cr, c.y1));
        }
    }
}

}  // namespace orvelo::engine
