// RGBA bitmaps packed into v210 rows for idle pictures: exact words for known colours,
// rows whose width is not a multiple of six, and rows placed at the device's stride.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/output/RgbaToV210.h"

namespace orvelo::engine {
namespace {

// Checks packRGBAToV210 by packing small rows of known colours and comparing whole 32-bit words.
// Colours become RGBA bytes in rgbaRow, and packedWords packs them as a single row into a buffer
// just large enough. One table pins literal words. The alpha and wide-row tests compare packer
// results with each other, and the stride test calls the packer directly on two rows, then checks
// them against packedWords. Those comparisons therefore rely on the table for the actual values.
struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kMagenta{255, 0, 255};

std::vector<uint8_t> rgbaRow(const std::vector<Rgb>& pixels, uint8_t alpha = 255) {
    std::vector<uint8_t> row;
    for (const Rgb& p : pixels) row.insert(row.end(), {p.r, p.g, p.b, alpha});
    return row;
}

std::vector<uint32_t> packedWords(const std::vector<Rgb>& pixels, uint8_t alpha = 255) {
    const std::vector<uint8_t> rgba = rgbaRow(pixels, alpha);
    // Each started group of six pixels takes four words, so 6 pixels give 4 words and 7 give (7 +
    // 5) / 6 * 4 = 8. The filler makes a word the packer failed to write show up in the
    // comparison.
    std::vector<uint32_t> words((pixels.size() + 5) / 6 * 4, 0xDEADBEEF);
    packRGBAToV210(rgba.data(), uint32_t(pixels.size()), 1, reinterpret_cast<uint8_t*>(words.data()),
                   uint32_t(words.size() * 4));
    return words;
}

std::vector<Rgb> repeated(Rgb pixel, size_t count) { return std::vector<Rgb>(count, pixel); }

TEST(RgbaToV210, PacksKnownColoursToExactWords) {
    struct Case {
        const char* name;
        std::vector<Rgb> pixels;
        std::vector<uint32_t> words;
    };
    // Each word carries three 10-bit samples from the low bits up: 0x200EB200 is Cb 512, Y 940, Cr
    // 512. Chroma is shared by a pair of pixels, so red alone gives Cb 408 (0x198), while red
    // beside green gives the average, 284 (0x11C).
    const std::vector<Case> cases = {
        {"white: Y 940, Cb and Cr 512", repeated(kWhite, 6), {0x200EB200, 0x3AC803AC, 0x200EB200, 0x3AC803AC}},
        {"black: the legal black pattern", repeated(kBlack, 6), {0x20010200, 0x04080040, 0x20010200, 0x04080040}},
        {"six colours, each pair's colour averaged",
         {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta},
         {0x2143E11C, 0x07C802B0, 0x2E0DB200, 0x1387B2F0}},
        {"one red pixel fills its group", {kRed}, {0x3C03E198, 0x0F8660F8, 0x1983E3C0, 0x0F8F00F8}},
        {"seven pixels: the second group repeats the last",
         [] {
             std::vector<Rgb> row = repeated(kWhite, 6);
             row.push_back(kRed);
             return row;
         }(),
         {0x200EB200, 0x3AC803AC, 0x200EB200, 0x3AC803AC, 0x3C03E198, 0x0F8660F8, 0x1983E3C0, 0x0F8F00F8}},
        {"three pixels: an odd width's last pair is its last pixel twice",
         {kBlack, kWhite, kRed},
         {0x20010200, 0x0F8663AC, 0x1983E3C0, 0x0F8F00F8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(packedWords(c.pixels), c.words);
    }
}

TEST(RgbaToV210, AlphaIsIgnored) {
    // White shows the difference: colours multiplied by an alpha of 0 would come out as black.
    EXPECT_EQ(packedWords(repeated(kWhite, 6), 0), packedWords(repeated(kWhite, 6), 255));
}

TEST(RgbaToV210, WideRowEndsInAGroupOfItsLastTwoPixelsRepeated) {
    // 2048 = 341 groups of six and two pixels.
    std::vector<Rgb> row = repeated(kBlack, 2046);
    row.push_back(kBlue);
    row.push_back(kRed);
    const std::vector<uint32_t> words = packedWords(row);
    ASSERT_EQ(words.size(), 342u * 4);
    // Blue and red fall in group 342, which must match a row made of those two pixels alone,
    // whatever came before them.
    const std::vector<uint32_t> lastGroup(words.end() - 4, words.end());
    EXPECT_EQ(lastGroup, packedWords({kBlue, kRed}));
    EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + 4), packedWords(repeated(kBlack, 6)));
}

TEST(RgbaToV210, RowsLandAtTheStrideAndLeaveItsPaddingAlone) {
    const std::vector<uint8_t> top = rgbaRow(repeated(kWhite, 6));
    const std::vector<uint8_t> bottom = rgbaRow(repeated(kBlack, 6));
    // Source rows follow each other without padding, 24 bytes each; only the output has a stride.
    std::vector<uint8_t> rgba = top;
    rgba.insert(rgba.end(), bottom.begin(), bottom.end());
    constexpr uint32_t kStride = 32;
    // Six pixels fill 16 bytes, so bytes 16 to 31 of each 32-byte row are padding and must keep
    // the 0x5A fill.
    std::vector<uint8_t> out(2 * kStride, 0x5A);
    packRGBAToV210(rgba.data(), 6, 2, out.data(), kStride);

    std::vector<uint32_t> firstRow(4), secondRow(4);
    std::memcpy(firstRow.data(), out.data(), 16);
    std::memcpy(secondRow.data(), out.data() + kStride, 16);
    EXPECT_EQ(firstRow, packedWords(repeated(kWhite, 6)));
    EXPECT_EQ(secondRow, packedWords(repeated(kBlack, 6)));
    for (uint32_t at = 16; at < kStride; ++at) {
        EXPECT_EQ(out[at], 0x5A);
        EXPECT_EQ(out[kStride + at], 0x5A);
    }
}

}  // namespace
}  // namespace orvelo::engine
