/*
 * Builds v210 pictures with known content and reads single words, luma and chroma back out of
 * them. Writers and readers share one word layout, three 10-bit components per 32-bit word and
 * four words per six pixels, so a change to the order in one place has to be made in the others.
 * Row padding counts as part of a row for the flat, tagged and filled pictures, but not for the
 * one made from samples.
 */
#include "TransitionTestPictures.h"

#include <algorithm>
#include <cstring>

#include "engine/base/FourCC.h"

namespace orvelo::engine::test {

// Each component is cut to 10 bits, so a value too large wraps (1024 becomes 0) and can't spill
// into its neighbour. Bits 30 and 31 stay clear.
uint32_t packV210Word(V210Components c) {
    return (c.first & 0x3ff) | (c.second & 0x3ff) << 10 | (c.third & 0x3ff) << 20;
}

// Undoes the packing but drops bits 30 and 31, so a test that cares about those must look at the
// raw word.
V210Components unpackV210Word(uint32_t word) { return {word & 0x3ff, (word >> 10) & 0x3ff, (word >> 20) & 0x3ff}; }

// Copying the bytes avoids reading them through a pointer of another type. Nothing checks the
// range: the word must lie below v210WordsPerRow.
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

// Rounds up to whole groups: 100 pixels give 105 / 6 = 17 groups and 68 words.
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

// The callback is only asked for columns inside the width. Row padding is not written here.
RetainedPixelBuffer v210PictureOf(int32_t width, int32_t height,
                                  const std::function<V210Sample(int32_t line, int32_t column)>& sampleAt) {
    RetainedPixelBuffer picture = newV210Picture(width, height);
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t group = 0; group < (width + 5) / 6; ++group) {
            V210Sample s[6];
            for (int32_t pixel = 0; pixel < 6; ++pixel) {
                const int32_t column = 6 * group + pixel;
                s[pixel] = sampleAt(line, std::min(column, width - 1));
                // A pair that starts beyond the width takes its chroma from the first pixel of the
                // last real pair. At width 100, column 100 repeats the luma of column 99 but the
                // chroma of column 98, as column 99 is the second of its pair and its own chroma
                // is never stored.
                if (pixel % 2 == 0 && column >= width) {
                    const V210Sample lastPair = sampleAt(line, (width - 1) / 2 * 2);
                    s[pixel].cb = lastPair.cb;
                    s[pixel].cr = lastPair.cr;
                }
            }
            // Only pixels 0, 2 and 4 supply chroma; what the callback returns for the odd ones is
            // ignored.
            const uint32_t words[4] = {
                packV210Word({s[0].cb, s[0].y, s[0].cr}), packV210Word({s[1].y, s[2].cb, s[2].y}),
                packV210Word({s[2].cr, s[3].y, s[4].cb}), packV210Word({s[4].y, s[4].cr, s[5].y})};
            for (size_t word = 0; word < 4; ++word) storeWord(*picture, line, size_t(group) * 4 + word, words[word]);
        }
    }
    return picture;
}

// The four words of a group are equal. Group and row wrap at 1024, so places stay distinct only up
// to 1024 groups (6144 pixels) and 1024 rows.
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
    // Column 8 is pixel 2 of group 1, so its luma is in word 4 + 1 = 5 at shift 20.
    const Place place = kLuma[column % 6];
    return (v210WordAt(picture, line, size_t(column / 6) * 4 + place.word) >> place.shift) & 0x3ff;
}

double v210MeanLuma(const PixelBuffer& picture) {
    double sum = 0;
    for (int32_t line = 0; line < picture.height(); ++line)
        for (int32_t column = 0; column < picture.width(); ++column) sum += v210LumaAt(picture, line, column);
    // Both dimensions must be above zero, or this divides zero by zero.
    return sum / (double(picture.width()) * picture.height());
}

V210Sample v210SampleAt(const PixelBuffer& picture, int32_t line, int32_t column) {
    // Chroma places of a group's three pairs: Cb in word 0 first, word 1 middle, word 2
    // third; Cr in word 0 third, word 2 first, word 3 middle.
    constexpr size_t kCbWord[3] = {0, 1, 2}, kCrWord[3] = {0, 2, 3};
    constexpr int kCbShift[3] = {0, 10, 20}, kCrShift[3] = {20, 0, 10};
    const size_t group = size_t(column / 6) * 4;
    // Columns 2 and 3 both give pair 1 and so share chroma. Column 9 reads Cb from word 5 at shift
    // 10 and Cr from word 6 at shift 0.
    const int pair = column % 6 / 2;
    return {v210LumaAt(picture, line, column),
            (v210WordAt(picture, line, group + kCbWord[pair]) >> kCbShift[pair]) & 0x3ff,
            (v210WordAt(picture, line, group + kCrWord[pair]) >> kCrShift[pair]) & 0x3ff};
}

}  // namespace orvelo::engine::test
