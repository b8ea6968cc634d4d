// Pictures of other formats brought to v210: the BT.709 video-range codes of known
// colours, any width, the padding after the last group, and the pool behind them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/FourCC.h"
#include "engine/picture/V210Converter.h"

namespace orvelo::engine {
namespace {

struct Sample {
    int y = 0;
    int cb = 0;
    int cr = 0;
};

// The Y, Cb and Cr a v210 row carries for pixel `x` (Cb and Cr of its pair).
Sample sampleAt(const PixelBuffer& v210, int32_t line, int32_t x) {
    // Six pixels share four words, so pixel 7 is read from word 4 of the row onwards. Going
    // through row() keeps any padding between rows out of the arithmetic.
    const auto* words = reinterpret_cast<const uint32_t*>(v210.row(line)) + 4 * (x / 6);
    // A word holds three 10-bit fields from the lowest bits up, with the top two bits unused.
    // Sample 5 of a group is the third field of word 1, shifted down by 20.
    const auto field = [&](int index) { return int(words[index / 3] >> (10 * (index % 3)) & 0x3FF); };
    // Positions of the twelve samples of a group, in word order.
    static constexpr int kLuma[6] = {1, 3, 5, 7, 9, 11};
    // Chroma comes once per pair: pixels 2 and 3 of a group both read Cb at 4 and Cr at 6.
    static constexpr int kCb[3] = {0, 4, 8};
    static constexpr int kCr[3] = {2, 6, 10};
    const int position = x % 6;
    return {field(kLuma[position]), field(kCb[position / 2]), field(kCr[position / 2])};
}

// The bytes of a pixel are B, G, R, alpha in memory. Each row is reached through row(), since it
// may be longer than 4 * width bytes.
RetainedPixelBuffer bgraPicture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, width, height));
    for (int32_t line = 0; line < height; ++line)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = picture->row(line) + 4 * x;
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
            pixel[3] = 255;
        }
    return picture;
}

// One code either way leaves room for a different rounding of the same formula. EXPECT lets one
// call report all three components.
void expectNear(const Sample& actual, const Sample& expected, const char* what) {
    EXPECT_LE(std::abs(actual.y - expected.y), 1) << what << " Y " << actual.y << " for " << expected.y;
    EXPECT_LE(std::abs(actual.cb - expected.cb), 1) << what << " Cb " << actual.cb << " for " << expected.cb;
    EXPECT_LE(std::abs(actual.cr - expected.cr), 1) << what << " Cr " << actual.cr << " for " << expected.cr;
}

TEST(V210Converter, BgraColoursBecomeBt709VideoRangeCodes) {
    struct Case {
        const char* name;
        uint8_t r, g, b;
        // Worked for red: Y is 64 + 876 * 0.2126 = 250, Cb is 512 - 896 * 0.2126 / 1.8556 = 409,
        // and Cr is 512 + 448 = 960.
        Sample expected;
    };
    // Y' = 64 + 876 (0.2126 R + 0.7152 G + 0.0722 B), Cb = 512 + 896 (B − Y) / 1.8556,
    // Cr = 512 + 896 (R − Y) / 1.5748, with R, G, B from 0 to 1.
    const Case cases[] = {
        {"black", 0, 0, 0, {64, 512, 512}},      {"white", 255, 255, 255, {940, 512, 512}},
        {"red", 255, 0, 0, {250, 409, 960}},     {"green", 0, 255, 0, {691, 167, 105}},
        {"blue", 0, 0, 255, {127, 960, 471}},    {"mid grey", 128, 128, 128, {504, 512, 512}},
        {"yellow", 255, 255, 0, {877, 64, 553}}, {"orange", 255, 128, 0, {565, 236, 756}},
    };
    V210Converter converter;
    for (const Case& c : cases) {
        const RetainedPixelBuffer source = bgraPicture(12, 2, c.r, c.g, c.b);
        const RetainedPixelBuffer v210 = converter.convert(source.get());
        ASSERT_TRUE(v210) << c.name;
        EXPECT_EQ(v210->pixelFormat(), kPixelFormatV210);
        EXPECT_EQ(v210->attachments().yCbCrMatrix, YCbCrMatrix::ItuR709);
        for (int32_t line = 0; line < 2; ++line)
            for (int32_t x = 0; x < 12; ++x) expectNear(sampleAt(*v210, line, x), c.expected, c.name);
    }
}

TEST(V210Converter, OddWidthsKeepEveryPixelAndLeaveThePaddingAlone) {
    constexpr uint8_t kMark = 0xA5;
    // The widths are all odd, so the last pixel has no partner. 1 and 5 stay within one group, 7
    // and 13 spill one pixel into a new group, and 47 and 49 sit either side of eight whole
    // groups.
    for (const int32_t width : {1, 5, 7, 13, 47, 49, 1921}) {
        SCOPED_TRACE(width);
        // A grey ramp (pixel x at level 2x, mod 256) ending in a red pixel, alone in its pair.
        RetainedPixelBuffer source = bgraPicture(width, 3, 255, 0, 0);
        for (int32_t line = 0; line < 3; ++line)
            for (int32_t x = 0; x + 1 < width; ++x) std::memset(source->row(line) + 4 * x, uint8_t(2 * x), 3);

        V210Converter converter;
        RetainedPixelBuffer first = converter.convert(source.get());
        ASSERT_TRUE(first);
        ASSERT_EQ(first->width(), width);
        ASSERT_EQ(first->height(), 3);
        const PixelBuffer* memory = first.get();
        // The marks cover the whole buffer, padding included. After the second conversion, bytes
        // that still hold the mark were left alone.
        std::memset(first->data(), kMark, first->dataSize());
        first.reset();  // back to the converter's pool

        const RetainedPixelBuffer v210 = converter.convert(source.get());
        // The padding check rests on this: another buffer would not hold the marks.
        ASSERT_EQ(v210.get(), memory) << "the pool hands the same picture out again";
        // Whole groups of 16 bytes, with the width rounded up: width 7 gives 2 groups, 32 bytes.
        // Spare samples inside the last group count as written and are not checked.
        const size_t written = size_t(width + 5) / 6 * 16;
        for (int32_t line = 0; line < 3; ++line) {
            for (int32_t x = 0; x + 1 < width; ++x) {
                // Grey needs only its level scaled, and adding 127 rounds to nearest: level 2
                // gives 64 + (1752 + 127) / 255 = 71. The cast repeats the ramp's wrap, which puts
                // pixel 128 back at level 0.
                const int luma = 64 + (876 * uint8_t(2 * x) + 127) / 255;
                EXPECT_LE(std::abs(sampleAt(*v210, line, x).y - luma), 1) << "pixel " << x;
            }
            // Here width - 1 is even, so the pixel opens a pair that has no second half. Its
            // chroma must be that of red alone, not blended with the grey before it.
            expectNear(sampleAt(*v210, line, width - 1), {250, 409, 960}, "the lone red pixel");
            for (size_t byte = written; byte < v210->bytesPerRow(); ++byte)
                ASSERT_EQ(v210->row(line)[byte], kMark) << "padding byte " << byte << " of row " << line;
        }
    }
}

TEST(V210Converter, DecodedFormatsConvertToo) {
    struct Case {
        const char* name;
        uint32_t format;
        // For 2vuy the four bytes are two pixels sharing Cb and Cr; for the RGB formats an entry
        // is one pixel.
        std::vector<uint8_t> whitePixel;  // repeated over the row
        // The matrix expected on the result. 2vuy keeps the BT.601 tag of its source, while RGB
        // comes out as BT.709 although its source is tagged BT.601 too.
        YCbCrMatrix matrix;
    };
    const Case cases[] = {
        {"2vuy white (Cb Y Cr Y)", kPixelFormat2vuy, {0x80, 0xEB, 0x80, 0xEB}, YCbCrMatrix::ItuR601},
        {"l10r white", kPixelFormatL10r, {0xFF, 0xFF, 0xFF, 0x3F}, YCbCrMatrix::ItuR709},
        {"l64r white", kPixelFormatL64r, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, YCbCrMatrix::ItuR709},
    };
    for (const Case& c : cases) {
        for (const int32_t width : {12, 7}) {
            SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
            RetainedPixelBuffer source = RetainedPixelBuffer::adopt(PixelBuffer::create(c.format, width, 2));
            ASSERT_TRUE(source);
            PixelBufferAttachments attachments;
            attachments.yCbCrMatrix = YCbCrMatrix::ItuR601;
            attachments.pixelAspectHorizontal = 4;
            attachments.pixelAspectVertical = 3;
            source->setAttachments(attachments);
            for (int32_t line = 0; line < 2; ++line)
                for (size_t at = 0; at + c.whitePixel.size() <= source->bytesPerRow(); at += c.whitePixel.size())
                    std::memcpy(source->row(line) + at, c.whitePixel.data(), c.whitePixel.size());

            V210Converter converter;
            const RetainedPixelBuffer v210 = converter.convert(source.get());
            ASSERT_TRUE(v210);
            EXPECT_EQ(v210->pixelFormat(), kPixelFormatV210);
            EXPECT_EQ(v210->width(), width);
            EXPECT_EQ(v210->attachments().yCbCrMatrix, c.matrix);
            EXPECT_EQ(v210->attachments().pixelAspectHorizontal, 4);
            for (int32_t x = 0; x < width; ++x) expectNear(sampleAt(*v210, 1, x), {940, 512, 512}, c.name);
        }
    }
}

TEST(V210Converter, GivesNothingForNoPictureOrOneAlreadyV210AndFollowsTheRaster) {
    V210Converter converter;
    EXPECT_FALSE(converter.convert(nullptr));
    const RetainedPixelBuffer v210 = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 48, 2));
    EXPECT_FALSE(converter.convert(v210.get()));

    // This picture stays held while the converter moves on to a larger raster, and must keep its
    // size and content.
    const RetainedPixelBuffer small = converter.convert(bgraPicture(16, 4, 255, 255, 255).get());
    const RetainedPixelBuffer large = converter.convert(bgraPicture(64, 8, 255, 255, 255).get());
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->width(), 16);
    EXPECT_EQ(large->width(), 64);
    EXPECT_EQ(large->height(), 8);
    // Pictures handed out outlive the converter's pool.
    converter.release();
    expectNear(sampleAt(*small, 3, 15), {940, 512, 512}, "after release");
    // A released converter must still be able to convert.
    EXPECT_TRUE(converter.convert(bgraPicture(16, 4, 0, 0, 0).get()));
}

}  // namespace
}  // namespace orvelo::engine
