#include "TransitionTestPictures.h"

#include <cstring>

#include "engine/FourCC.h"

namespace orvelo::engine::test {

uint32_t packV210Word(V210Components c) {
    return (c.first & 0x3ff) | (c.second & 0x3ff) << 10 | (c.third & 0x3ff) << 20;
}

V210Components unpackV210Word(uint32_t word) { return {word & 0x3ff, (word >> 10) & 0x3ff, (word >> 20) & 0x3ff}; }

uint32_t v210WordAt(const PixelBuffer& picture, int32_t line, size_t word) {
    uint32_t value;
    std::memcpy(&value, picture.row(line) + word * 4, 4);
    return value;
}

namespace {

void storeWord(PixelBuffer& picture, int32_t line, size_t word, uint32_t value) {
    std::memcpy(picture.row(line) + word * 4, &value, 4);
}

RetainedPixelBuffer newV210Picture(int32_t width, int32_t height) {
    return RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
}

}  // namespace

size_t v210WordsPerRow(const PixelBuffer& picture) { return picture.bytesPerRow() / 4; }

size_t v210WidthWordCount(const PixelBuffer& picture) { return size_t(picture.width() + 5) / 6 * 4; }

RetainedPixelBuffer flatV210Picture(int32_t width, int32_t height, uint32_t y, uint32_t cb, uint32_t cr) {
    RetainedPixelBuffer picture = newV210Picture(width, height);
    // Word order of a group: Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y.
    const uint32_t group[4] = {packV210Word({cb, y, cr}), packV210Word({y, cb, y}), packV210Word({cr, y, cb}),
                               packV210Word({y, cr, y})};
    for (int32_t line = 0; line < height; ++line)
        for (size_t word = 0; word < v210WordsPerRow(*picture); ++word)
            storeWord(*picture, line, word, group[word % 4]);
    return picture;
}

RetainedPixelBuffer placeTaggedV210Picture(int32_t width, int32_t height, uint32_t tag) {
    RetainedPixelBuffer picture = newV210Picture(width, height);
    for (int32_t line = 0; line < height; ++line)
        for (size_t word = 0; word < v210WordsPerRow(*picture); ++word)
            storeWord(*picture, line, word, packV210Word({tag, uint32_t(word / 4), uint32_t(line)}));
    return picture;
}

void fillV210Words(PixelBuffer& picture, uint32_t word) {
    for (int32_t line = 0; line < picture.height(); ++line)
        for (size_t index = 0; index < v210WordsPerRow(picture); ++index) storeWord(picture, line, index, word);
}

uint32_t v210LumaAt(const PixelBuffer& picture, int32_t line, int32_t column) {
    // Luma places in a group: word 0 middle, word 1 first and third, word 2 middle, word 3
    // first and third.
    struct Place {
        size_t word;
        int shift;
    };
    constexpr Place kLuma[6] = {{0, 10}, {1, 0}, {1, 20}, {2, 10}, {3, 0}, {3, 20}};
    const Place place = kLuma[column % 6];
    return (v210WordAt(picture, line, size_t(column / 6) * 4 + place.word) >> place.shift) & 0x3ff;
}

double v210MeanLuma(const PixelBuffer& picture) {
    double sum = 0;
    for (int32_t line = 0; line < picture.height(); ++line)
        for (int32_t column = 0; column < picture.width(); ++column) sum += v210LumaAt(picture, line, column);
    return sum / (double(picture.width()) * picture.height());
}

}  // namespace orvelo::engine::test
