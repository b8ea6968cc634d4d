#include "engine/picture/PlanarToV210.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/picture/ProcessorFeatures.h"

namespace orvelo::engine {

// Rows are written as native words; v210 words are little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// The encoder keeps the codes SDI reserves for timing references out of the picture.
constexpr uint32_t kLowestCode = 4;
constexpr uint32_t kHighestCode = 1019;

uint32_t clipped(uint16_t sample) { return std::clamp<uint32_t>(sample, kLowestCode, kHighestCode); }

uint32_t clippedWord(uint16_t first, uint16_t second, uint16_t third) {
    return clipped(first) | clipped(second) << 10 | clipped(third) << 20;
}

// Whole groups from `group` on: Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5.
void packGroups(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int32_t group, int32_t groups,
                uint32_t* words) {
    for (; group < groups; ++group) {
        const uint16_t* l = y + 6 * group;
        const uint16_t* b = cb + 3 * group;
        const uint16_t* r = cr + 3 * group;
        uint32_t* out = words + 4 * group;
        out[0] = clippedWord(b[0], l[0], r[0]);
        out[1] = clippedWord(l[1], b[1], l[2]);
        out[2] = clippedWord(r[1], l[3], b[2]);
        out[3] = clippedWord(l[4], r[2], l[5]);
    }
}

#if defined(__x86_64__)
// Two groups per step, one in each 128-bit lane. Each sample is multiplied into its
// place inside a 16-bit field and shuffled to its bytes; luma and chroma fields never
// share a bit, so an OR joins them. Returns the groups packed; the loads read two luma
// and one chroma sample past a group, so the last groups are left to the plain loop.
[[gnu::target("avx2")]] int32_t packGroupPairsAvx2(const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                                                   int32_t width, uint32_t* words) {
    const int32_t chromaWidth = (width + 1) / 2;
    const __m256i lowest = _mm256_set1_epi16(int16_t(kLowestCode));
    const __m256i highest = _mm256_set1_epi16(int16_t(kHighestCode));
    // Y0 << 10, Y1, Y2 << 20, Y3 << 10, Y4, Y5 << 20: shifts of 2 or 4 bits, the rest by bytes.
    const __m256i lumaScale = _mm256_setr_epi16(4, 1, 16, 4, 1, 16, 0, 0, 4, 1, 16, 4, 1, 16, 0, 0);
    const __m256i lumaBytes = _mm256_setr_epi8(-1, 0, 1, -1, 2, 3, 4, 5, -1, 6, 7, -1, 8, 9, 10, 11,  //
                                               -1, 0, 1, -1, 2, 3, 4, 5, -1, 6, 7, -1, 8, 9, 10, 11);
    // Interleaved Cb0 Cr0 Cb1 Cr1 Cb2 Cr2 into Cb0, Cr0 << 20, Cb1 << 10, Cr1, Cb2 << 20, Cr2 << 10.
    const __m256i chromaScale = _mm256_setr_epi16(1, 16, 4, 1, 16, 4, 0, 0, 1, 16, 4, 1, 16, 4, 0, 0);
    const __m256i chromaBytes = _mm256_setr_epi8(0, 1, 2, 3, -1, 4, 5, -1, 6, 7, 8, 9, -1, 10, 11, -1,  //
                                                 0, 1, 2, 3, -1, 4, 5, -1, 6, 7, 8, 9, -1, 10, 11, -1);
    int32_t group = 0;
    for (; 6 * group + 14 <= width && 3 * group + 7 <= chromaWidth; group += 2) {
        const __m128i lumaFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 6 * group));
        const __m128i lumaSecond = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 6 * group + 6));
        const auto load4 = [](const uint16_t* samples) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
        };
        const __m128i chromaFirst = _mm_unpacklo_epi16(load4(cb + 3 * group), load4(cr + 3 * group));
        const __m128i chromaSecond = _mm_unpacklo_epi16(load4(cb + 3 * group + 3), load4(cr + 3 * group + 3));
        __m256i luma = _mm256_set_m128i(lumaSecond, lumaFirst);
        __m256i chroma = _mm256_set_m128i(chromaSecond, chromaFirst);
        luma = _mm256_min_epu16(_mm256_max_epu16(luma, lowest), highest);
        chroma = _mm256_min_epu16(_mm256_max_epu16(chroma, lowest), highest);
        luma = _mm256_shuffle_epi8(_mm256_mullo_epi16(luma, lumaScale), lumaBytes);
        chroma = _mm256_shuffle_epi8(_mm256_mullo_epi16(chroma, chromaScale), chromaBytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4 * group), _mm256_or_si256(luma, chroma));
    }
    return group;
}
#endif

}  // namespace

void packPlanarRowToV210(const uint16_t* luma, const uint16_t* cb, const uint16_t* cr, int32_t width, uint8_t* row,
                         size_t rowBytes) {
    if (width <= 0) return;
    auto* words = reinterpret_cast<uint32_t*>(row);
    const int32_t wholeGroups = width / 6;
    int32_t packed = 0;
#if defined(__x86_64__)
    if (processorHasAvx2()) packed = packGroupPairsAvx2(luma, cb, cr, width, words);
#endif
    packGroups(luma, cb, cr, packed, wholeGroups, words);

    // The encoder's partial last group: two pixels fill one word and the Y of a second,
    // four pixels three words. An odd width repeats its last pixel to make the count even.
    size_t written = 4 * size_t(wholeGroups);
    const int32_t left = width - 6 * wholeGroups;
    if (left > 0) {
        const uint16_t* l = luma + 6 * wholeGroups;
        const uint16_t* b = cb + 3 * wholeGroups;
        const uint16_t* r = cr + 3 * wholeGroups;
        const auto lumaAt = [&](int32_t i) { return l[std::min(i, left - 1)]; };
        uint32_t* out = words + written;
        out[0] = clippedWord(b[0], lumaAt(0), r[0]);
        if (left <= 2) {
            out[1] = clipped(lumaAt(1));
            written += 2;
        } else if (left <= 4) {
            out[1] = clippedWord(lumaAt(1), b[1], lumaAt(2));
            out[2] = clipped(r[1]) | clipped(lumaAt(3)) << 10;
            written += 3;
        } else {
            out[1] = clippedWord(lumaAt(1), b[1], lumaAt(2));
            out[2] = clippedWord(r[1], lumaAt(3), b[2]);
            out[3] = clippedWord(lumaAt(4), r[2], lumaAt(5));
            written += 4;
        }
    }
    const size_t writtenBytes = 4 * written;
    if (writtenBytes < rowBytes) std::memset(row + writtenBytes, 0, rowBytes - writtenBytes);
}

}  // namespace orvelo::engine
