/*
 * Mixes v210 pictures directly in their packed words, without unpacking them. Both inputs hold the
 * same component at the same bit position, so each 10-bit field is blended in place whether it is
 * luma or chroma. The buffer function checks the rasters, turns the position into an integer
 * weight and goes row by row through the public row function, which picks the AVX2 or the baseline
 * copy of one shared loop. A second row function blends toward a fixed four-word group instead of
 * another row.
 */
#include "engine/picture/V210WordBlend.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/picture/ProcessorFeatures.h"

namespace orvelo::engine {

// Rows are read as native words; v210 words are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kComponentMask = 0x3ff;

// The weights must add up to 256 to match the shift by 8; the added 128 rounds to nearest. Mixing
// 64 and 940 with weights 192 and 64 gives (12288 + 60160 + 128) >> 8 = 283. The largest sum, 1023
// * 256 + 128, still yields 1023, so no field overflows into the next.
[[gnu::always_inline]] inline uint32_t blendComponent(uint32_t a, uint32_t b, int shift, uint32_t weightA,
                                                      uint32_t weightB) {
    const uint32_t mixed = ((a >> shift) & kComponentMask) * weightA + ((b >> shift) & kComponentMask) * weightB;
    return (((mixed + 128) >> 8) & kComponentMask) << shift;
}

// The two unused top bits come out as zero, whatever the inputs hold there.
[[gnu::always_inline]] inline uint32_t blendWord(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB) {
    return blendComponent(a, b, 0, weightA, weightB) | blendComponent(a, b, 10, weightA, weightB) |
           blendComponent(a, b, 20, weightA, weightB);
}

bool sameV210Raster(const PixelBuffer& a, const PixelBuffer& other) {
    return other.pixelFormat() == kPixelFormatV210 && other.width() == a.width() && other.height() == a.height() &&
           other.data() != nullptr;
}

}  // namespace

// Counts whole groups without row padding: 1280 pixels take 214 groups, or 856 words. A width of
// zero or less gives 0, so the row loops do nothing.
size_t v210WidthWords(int32_t width) { return width > 0 ? size_t(width + 5) / 6 * 4 : 0; }

bool v210BlendFits(const PixelBuffer& a, const PixelBuffer& b, const PixelBuffer& out) {
    // Comparing a with itself tests its own format and data pointer. The output must be a
    // different picture object from both inputs.
    return sameV210Raster(a, a) && sameV210Raster(a, b) && sameV210Raster(a, out) && &out != &a && &out != &b;
}

const uint32_t* v210RowWords(const PixelBuffer& picture, int32_t line) {
    return reinterpret_cast<const uint32_t*>(picture.row(line));
}

uint32_t* v210RowWords(PixelBuffer& picture, int32_t line) { return reinterpret_cast<uint32_t*>(picture.row(line)); }

namespace {

// The row loops, written once and inlined into a baseline copy and an AVX2 copy (twice the
// lanes, with a native 32-bit multiply). The copy is chosen at run time rather than by the
// loader, so that sanitizer runtimes are up before any of it runs.
[[gnu::always_inline]] inline void blendRow(const uint32_t* a, const uint32_t* b, uint32_t* out, size_t words,
                                            uint32_t weightB) {
    // weightB must not exceed the full weight, or this unsigned subtraction wraps round.
    const uint32_t weightA = kV210FullWeight - weightB;
    for (size_t i = 0; i < words; ++i) out[i] = blendWord(a[i], b[i], weightA, weightB);
}

[[gnu::always_inline]] inline void blendRowTowardGroup(const uint32_t* row, const std::array<uint32_t, 4>& group,
                                                       uint32_t* out, size_t words, uint32_t weightGroup) {
    const uint32_t weightRow = kV210FullWeight - weightGroup;
    // Copied out first, so that stores through out cannot be taken to change the group during the
    // loop.
    const uint32_t g0 = group[0], g1 = group[1], g2 = group[2], g3 = group[3];
    // Steps by whole groups because the four words have different layouts, each needing its own
    // group word. Words left over are not written: a count of 10 fills 8.
    for (size_t i = 0; i + 4 <= words; i += 4) {
        out[i] = blendWord(row[i], g0, weightRow, weightGroup);
        out[i + 1] = blendWord(row[i + 1], g1, weightRow, weightGroup);
        out[i + 2] = blendWord(row[i + 2], g2, weightRow, weightGroup);
        out[i + 3] = blendWord(row[i + 3], g3, weightRow, weightGroup);
    }
}

#if defined(__x86_64__)
// The attribute lets the inlined loop use AVX2 instructions, so call this only after
// processorHasAvx2() has returned true.
[[gnu::target("avx2")]] void blendRowAvx2(const uint32_t* a, const uint32_t* b, uint32_t* out, size_t words,
                                          uint32_t weightB) {
    blendRow(a, b, out, words, weightB);
}

[[gnu::target("avx2")]] void blendRowTowardGroupAvx2(const uint32_t* row, const std::array<uint32_t, 4>& group,
                                                     uint32_t* out, size_t words, uint32_t weightGroup) {
    blendRowTowardGroup(row, group, out, words, weightGroup);
}
#endif

}  // namespace

void blendV210Row(const uint32_t* a, const uint32_t* b, uint32_t* out, size_t words, uint32_t weightB) {
#if defined(__x86_64__)
    // Both copies do the same integer arithmetic, so the choice affects speed and not the
    // resulting pixels.
    if (processorHasAvx2()) return blendRowAvx2(a, b, out, words, weightB);
#endif
    blendRow(a, b, out, words, weightB);
}

// The group is one six-pixel v210 pattern repeated along the row, such as a flat colour, and row
// must start on a group boundary for the components to match.
void blendV210RowTowardGroup(const uint32_t* row, const std::array<uint32_t, 4>& group, uint32_t* out, size_t words,
                             uint32_t weightGroup) {
#if defined(__x86_64__)
    if (processorHasAvx2()) return blendRowTowardGroupAvx2(row, group, out, words, weightGroup);
#endif
    blendRowTowardGroup(row, group, out, words, weightGroup);
}

bool blendV210Buffers(const PixelBuffer& a, const PixelBuffer& b, PixelBuffer& out, float t) {
    if (!v210BlendFits(a, b, out)) return false;
    // Not a number counts as 0; nearbyint rounds halves to even in the default mode.
    const float weight = std::clamp(t >= 0 ? t : 0.0f, 0.0f, 1.0f) * float(kV210FullWeight);
    // Weight 0 reproduces a's components exactly, since (256 * a + 128) >> 8 is a, and full weight
    // does the same for b, so a blend starts and ends without a step.
    const auto weightB = uint32_t(std::nearbyint(weight));
    const size_t words = v210WidthWords(a.width());
    // Covers the words of the picture's width; any padding after them in the output rows keeps its
    // old contents.
    for (int32_t line = 0; line < a.height(); ++line) {
        blendV210Row(v210RowWords(a, line), v210RowWords(b, line), v210RowWords(out, line), words, weightB);
    }
    return true;
}

}  // namespace orvelo::engine
