#include "player/PreviewV210Rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace orvelo {
namespace {

constexpr int32_t kPixelsPerGroup = 6;
constexpr size_t kBytesPerGroup = 16;

int32_t groupsFor(int32_t width) { return (width + kPixelsPerGroup - 1) / kPixelsPerGroup; }

// The compiler's portable vector types for a block of G groups: the words of one group per
// 32-bit lane, and two 16-bit lanes per group (two of its pixels, or a pixel's two chroma
// samples) in the same bytes.
template <int G>
struct BlockVectors {
    typedef uint32_t Words __attribute__((vector_size(4 * G)));
    typedef int16_t Samples __attribute__((vector_size(4 * G)));
    typedef int32_t Wide __attribute__((vector_size(8 * G)));
};

// The colour terms, in preview units per chroma step: a chroma sample's offset from 512,
// times 64, times a term, over 2^15 and rounded, as a 16-bit "multiply high with rounding"
// does.
struct Matrix {
    int16_t redFromCr;
    int16_t greenFromCb;
    int16_t greenFromCr;
    int16_t blueFromCb;
};
constexpr int16_t termOf(double coefficient) {
    const double perChroma = coefficient * kPreviewUnit / 896.0;  // chroma's video range is 896 codes
    return int16_t(perChroma * 512.0 + 0.5);
}
constexpr Matrix kBt709{termOf(1.5748), termOf(0.1873), termOf(0.4681), termOf(1.8556)};
constexpr Matrix kBt601{termOf(1.402), termOf(0.344136), termOf(0.714136), termOf(1.772)};

// The kernels below are written once for every width and always inlined into a caller
// built for that width's instructions.

// (a × b + 2^14) >> 15 per lane. The widths that only x86 builds use run the processor's own
// instruction, named in assembly: its intrinsic carries a target that the generic kernels,
// compiled for any processor and inlined into the wide callers, cannot inline. Clang (the
// sanitizer builds' compiler) sizes an assembly operand by the instructions enabled where
// the kernel is written, not where it is inlined, so it keeps the generic form.
template <typename V, typename W>
[[gnu::always_inline]] inline V mulHighRound(V a, V b) {
    return __builtin_convertvector((__builtin_convertvector(a, W) * __builtin_convertvector(b, W) + 16384) >> 15, V);
}
#if defined(__x86_64__) && !defined(__clang__)
using Samples16 = BlockVectors<8>::Samples;
using Samples32 = BlockVectors<16>::Samples;
template <>
[[gnu::always_inline]] inline Samples16 mulHighRound<Samples16, BlockVectors<8>::Wide>(Samples16 a, Samples16 b) {
    Samples16 product;
    asm("vpmulhrsw %2, %1, %0" : "=x"(product) : "x"(a), "x"(b));
    return product;
}
template <>
[[gnu::always_inline]] inline Samples32 mulHighRound<Samples32, BlockVectors<16>::Wide>(Samples32 a, Samples32 b) {
    Samples32 product;
    asm("vpmulhrsw %2, %1, %0" : "=v"(product) : "v"(a), "v"(b));
    return product;
}
#endif

// Shuffles two vectors by a table of lane indices worked out when compiling.
template <const auto& Table, typename V, size_t... I>
[[gnu::always_inline]] inline V shuffled(V a, V b, std::index_sequence<I...>) {
    return __builtin_shufflevector(a, b, Table[I]...);
}

// AVX2 moves 16-bit lanes only within each 128-bit half of a vector, so its eight-group
// block is two four-group blocks side by side, one per half (groups 0–3 and 4–7): loading
// and putting pixels in order then never cross the halves.
template <int G>
constexpr bool kHalvesApart = G == 8;

// Loading a block: four vectors of G words, each holding G / 4 whole groups, one group per
// 128-bit chunk. Transposing the four words of each chunk (as 4 × 4 matrices, chunk by
// chunk) leaves word k of every group in vector k: lane 4i + e holds the group in chunk i
// of vector e. Chunk-wise steps cost no lookup tables on any processor.
template <int G>
struct ChunkTranspose {
    // Within each chunk, lanes `first` and `first` + 1 of a and b (or, with `pairs`, of
    // 64-bit halves: lanes `first`, `first` + 1 of a then of b).
    template <int First, bool Pairs>
    static constexpr std::array<int, G> interleave() {
        std::array<int, G> lanes{};
        for (int chunk = 0; chunk < G / 4; ++chunk) {
            const int base = 4 * chunk + First;
            const std::array<int, 4> four = Pairs ? std::array<int, 4>{base, base + 1, G + base, G + base + 1}
                                                  : std::array<int, 4>{base, G + base, base + 1, G + base + 1};
            for (int e = 0; e < 4; ++e) lanes[size_t(4 * chunk + e)] = four[size_t(e)];
        }
        return lanes;
    }
    static constexpr auto kWordsLow = interleave<0, false>();
    static constexpr auto kWordsHigh = interleave<2, false>();
    static constexpr auto kPairsLow = interleave<0, true>();
    static constexpr auto kPairsHigh = interleave<2, true>();
    // The group whose words lane `lane` holds.
    static constexpr int groupOfLane(int lane) { return kHalvesApart<G> ? lane : (lane % 4) * (G / 4) + lane / 4; }
};

template <int G, typename U>
[[gnu::always_inline]] inline void loadWords(const uint8_t* bytes, U& w0, U& w1, U& w2, U& w3) {
    using T = ChunkTranspose<G>;
    constexpr auto order = std::make_index_sequence<G>();
    U a, b, c, d;
    if constexpr (kHalvesApart<G>) {
        // Group e in the low half and group 4 + e in the high half of the e-th vector.
        using Half = typename BlockVectors<G / 2>::Words;
        const auto joined = [bytes](size_t low) {
            Half first, second;
            std::memcpy(&first, bytes + sizeof first * low, sizeof first);
            std::memcpy(&second, bytes + sizeof first * (low + 4), sizeof second);
            return U(__builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7));
        };
        a = joined(0);
        b = joined(1);
        c = joined(2);
        d = joined(3);
    } else {
        std::memcpy(&a, bytes, sizeof a);
        std::memcpy(&b, bytes + sizeof a, sizeof a);
        std::memcpy(&c, bytes + 2 * sizeof a, sizeof a);
        std::memcpy(&d, bytes + 3 * sizeof a, sizeof a);
    }
    const U ab01 = shuffled<T::kWordsLow>(a, b, order);
    const U ab23 = shuffled<T::kWordsHigh>(a, b, order);
    const U cd01 = shuffled<T::kWordsLow>(c, d, order);
    const U cd23 = shuffled<T::kWordsHigh>(c, d, order);
    w0 = shuffled<T::kPairsLow>(ab01, cd01, order);
    w1 = shuffled<T::kPairsHigh>(ab01, cd01, order);
    w2 = shuffled<T::kPairsLow>(ab23, cd23, order);
    w3 = shuffled<T::kPairsHigh>(ab23, cd23, order);
}

// Back to pixel order: the three sums of a block hold, per word lane j, pixels 0 and 2, 1
// and 3, 4 and 5 of that lane's group in lanes 2j and 2j + 1. Output vector k takes pixels
// 2Gk … 2Gk + 2G − 1, first from the first two sums, then the third.
template <int G>
struct PixelOrder {
    struct Source {
        int sum;
        int lane;
    };
    static constexpr Source sourceOf(int pixel) {
        const int group = pixel / kPixelsPerGroup;
        int lane = 0;
        while (ChunkTranspose<G>::groupOfLane(lane) != group) ++lane;
        switch (pixel % kPixelsPerGroup) {
        case 0: return {0, 2 * lane};
        case 1: return {1, 2 * lane};
        case 2: return {0, 2 * lane + 1};
        case 3: return {1, 2 * lane + 1};
        case 4: return {2, 2 * lane};
        default: return {2, 2 * lane + 1};
        }
    }
    template <int K>
    static constexpr std::array<int, 2 * G> firstTwo() {
        std::array<int, 2 * G> lanes{};
        for (int i = 0; i < 2 * G; ++i) {
            const Source source = sourceOf(2 * G * K + i);
            lanes[size_t(i)] = source.sum == 0 ? source.lane : source.sum == 1 ? 2 * G + source.lane : 0;
        }
        return lanes;
    }
    template <int K>
    static constexpr std::array<int, 2 * G> third() {
        std::array<int, 2 * G> lanes{};
        for (int i = 0; i < 2 * G; ++i) {
            const Source source = sourceOf(2 * G * K + i);
            lanes[size_t(i)] = source.sum == 2 ? 2 * G + source.lane : i;
        }
        return lanes;
    }
    template <int K>
    static constexpr auto kFirstTwo = firstTwo<K>();
    template <int K>
    static constexpr auto kThird = third<K>();
};

template <int G, int K, typename S>
[[gnu::always_inline]] inline S inPixelOrder(S sum02, S sum13, S sum45) {
    constexpr auto order = std::make_index_sequence<2 * G>();
    const S firstTwo = shuffled<PixelOrder<G>::template kFirstTwo<K>>(sum02, sum13, order);
    return shuffled<PixelOrder<G>::template kThird<K>>(firstTwo, sum45, order);
}

// A four-group table applied to each half of an eight-group vector on its own.
template <const auto& Table>
constexpr std::array<int, 16> perHalf() {
    std::array<int, 16> lanes{};
    for (int i = 0; i < 8; ++i) {
        const int lane = Table[size_t(i)];
        const int first = lane < 8 ? 0 : 16;
        lanes[size_t(i)] = first + lane % 8;
        lanes[size_t(8 + i)] = first + 8 + lane % 8;
    }
    return lanes;
}
template <int K>
struct HalvesPixelOrder {
    static constexpr auto kFirstTwo = perHalf<PixelOrder<4>::template kFirstTwo<K>>();
    static constexpr auto kThird = perHalf<PixelOrder<4>::template kThird<K>>();
};

template <int G, typename S>
[[gnu::always_inline]] inline void storeInPixelOrder(S sum02, S sum13, S sum45, uint16_t* plane) {
    if constexpr (kHalvesApart<G>) {
        // Each half holds 24 pixels: pixels 8K … 8K + 7 of its own in vector K.
        constexpr auto order = std::make_index_sequence<16>();
        const auto ordered = [&]<int K>() {
            const S firstTwo = shuffled<HalvesPixelOrder<K>::kFirstTwo>(sum02, sum13, order);
            return shuffled<HalvesPixelOrder<K>::kThird>(firstTwo, sum45, order);
        };
        const S halves[3] = {ordered.template operator()<0>(), ordered.template operator()<1>(),
                             ordered.template operator()<2>()};
        constexpr size_t kHalf = sizeof(S) / 2;
        for (size_t k = 0; k < 3; ++k) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&halves[k]);
            std::memcpy(plane + 8 * k, bytes, kHalf);
            std::memcpy(plane + 24 + 8 * k, bytes + kHalf, kHalf);
        }
    } else {
        const S ordered[3] = {inPixelOrder<G, 0>(sum02, sum13, sum45), inPixelOrder<G, 1>(sum02, sum13, sum45),
                              inPixelOrder<G, 2>(sum02, sum13, sum45)};
        std::memcpy(plane, ordered, sizeof ordered);
    }
}

// One block's sums down the lines, kept in registers until the block is done: per
// component, the sums of pixels 0 and 2, 1 and 3, 4 and 5 of each group.
template <typename S>
struct BlockSums {
    S red02 = {}, red13 = {}, red45 = {};
    S green02 = {}, green13 = {}, green45 = {};
    S blue02 = {}, blue13 = {}, blue45 = {};
};

// The matrix's terms, one per lane.
template <typename S>
struct MatrixLanes {
    S redFromCr, greenFromCb, greenFromCr, blueFromCb;
};

template <typename S>
[[gnu::always_inline]] inline S clampToUnit(S value) {
    const S low = value < 0 ? S{} : value;
    return low > kPreviewUnit ? S{} + kPreviewUnit : low;
}

template <typename S>
[[gnu::always_inline]] inline void addPixels(S luma, S redTerm, S greenTerm, S blueTerm, S& red, S& green, S& blue) {
    red += clampToUnit(luma + redTerm);
    green += clampToUnit(luma - greenTerm);
    blue += clampToUnit(luma + blueTerm);
}

// One block of G groups of one row, added to the block's sums.
template <int G>
[[gnu::always_inline]] inline void addBlock(const uint8_t* bytes,
                                            const MatrixLanes<typename BlockVectors<G>::Samples>& m,
                                            BlockSums<typename BlockVectors<G>::Samples>& sums) {
    using U = typename BlockVectors<G>::Words;
    using S = typename BlockVectors<G>::Samples;
    using W = typename BlockVectors<G>::Wide;
    U w0, w1, w2, w3;
    loadWords<G>(bytes, w0, w1, w2, w3);

    // w0 = Cb0 Y0 Cr0, w1 = Y1 Cb1 Y2, w2 = Cr1 Y3 Cb2, w3 = Y4 Cr2 Y5: two samples per lane,
    // one in each half. Luma lands one bit up (twice its code), chroma six bits up with its
    // top bit flipped (its offset from 512, times 64).
    constexpr uint32_t kLumaLow = 0x3ffu << 1, kLumaHigh = 0x3ffu << 17;
    constexpr uint32_t kChromaLow = 0x3ffu << 6, kChromaHigh = 0x3ffu << 22, kChromaSign = 0x80008000u;
    const S luma02 = S(((w0 >> 9) & kLumaLow) | ((w1 >> 3) & kLumaHigh)) - 128;
    const S luma13 = S(((w1 << 1) & kLumaLow) | ((w2 << 7) & kLumaHigh)) - 128;
    const S luma45 = S(((w3 << 1) & kLumaLow) | ((w3 >> 3) & kLumaHigh)) - 128;
    const S cbFirst = S((((w0 << 6) & kChromaLow) | ((w1 << 12) & kChromaHigh)) ^ kChromaSign);
    const S crFirst = S((((w0 >> 14) & kChromaLow) | (w2 << 22)) ^ kChromaSign);
    const U cb2 = (w2 >> 14) & kChromaLow;
    const U cr2 = (w3 >> 4) & kChromaLow;
    const S cbLast = S((cb2 | (cb2 << 16)) ^ kChromaSign);
    const S crLast = S((cr2 | (cr2 << 16)) ^ kChromaSign);

    // Luma 64…940 is 0…kPreviewUnit exactly. Pixels 0–3 take the first two chroma pairs,
    // pixels 4 and 5 the third.
    const S redFirst = mulHighRound<S, W>(crFirst, m.redFromCr);
    const S greenFirst = mulHighRound<S, W>(cbFirst, m.greenFromCb) + mulHighRound<S, W>(crFirst, m.greenFromCr);
    const S blueFirst = mulHighRound<S, W>(cbFirst, m.blueFromCb);
    addPixels(luma02, redFirst, greenFirst, blueFirst, sums.red02, sums.green02, sums.blue02);
    addPixels(luma13, redFirst, greenFirst, blueFirst, sums.red13, sums.green13, sums.blue13);

    const S redLast = mulHighRound<S, W>(crLast, m.redFromCr);
    const S greenLast = mulHighRound<S, W>(cbLast, m.greenFromCb) + mulHighRound<S, W>(crLast, m.greenFromCr);
    const S blueLast = mulHighRound<S, W>(cbLast, m.blueFromCb);
    addPixels(luma45, redLast, greenLast, blueLast, sums.red45, sums.green45, sums.blue45);
}

// A block reads a short piece of several rows in turn, which the processor's own prefetcher
// follows poorly: each row's bytes are asked for this far ahead of their use.
constexpr size_t kPrefetchAhead = 1024;
constexpr size_t kCacheLine = 64;

// How far past a row's bytes at `offset` the block kPrefetchAhead on lies: further along the
// same row or, past the row's read bytes, at the start of the row as far below as the lines
// span, which the next preview row reads; none when that is past the read bytes too. Worked
// out once a block, not once a row.
[[gnu::always_inline]] inline std::optional<size_t> prefetchDistance(size_t offset, size_t readBytes, size_t rowBytes,
                                                                     int32_t span) {
    const size_t ahead = offset + kPrefetchAhead;
    if (ahead < readBytes) return kPrefetchAhead;
    if (ahead - readBytes >= readBytes) return std::nullopt;
    return size_t(span) * rowBytes + (ahead - readBytes) - offset;
}

template <int G>
[[gnu::always_inline]] inline void decodeBlocks(const EnginePicture& picture, const PreviewSourceLines& lines,
                                                const Matrix& matrix, uint16_t* red, uint16_t* green, uint16_t* blue) {
    using S = typename BlockVectors<G>::Samples;
    constexpr size_t kBlockBytes = kBytesPerGroup * G;
    constexpr size_t kBlockPixels = size_t(kPixelsPerGroup) * G;
    const MatrixLanes<S> m{S{} + matrix.redFromCr, S{} + matrix.greenFromCb, S{} + matrix.greenFromCr,
                           S{} + matrix.blueFromCb};
    const int32_t blocks = (groupsFor(picture.width()) + G - 1) / G;
    const size_t rowBytes = picture.bytesPerRow();
    const size_t readBytes = std::min(rowBytes, size_t(blocks) * kBlockBytes);
    const int32_t span = lines.end - lines.first;
    const int32_t taps = (span + lines.stride - 1) / lines.stride;
    const size_t lineStep = rowBytes * size_t(lines.stride);
    const uint8_t* firstRow = picture.row(lines.first);
    // Addresses, so that a prefetch past the picture's last row is compared, never formed.
    const uintptr_t pictureEnd = uintptr_t(picture.data()) + rowBytes * size_t(picture.height());
    uint8_t tail[kBlockBytes];
    for (int32_t block = 0; block < blocks; ++block) {
        const size_t offset = size_t(block) * kBlockBytes;
        const bool endsInside = offset + kBlockBytes > rowBytes;
        const std::optional<size_t> prefetch = prefetchDistance(offset, readBytes, rowBytes, span);
        BlockSums<S> sums;
        for (int32_t tap = 0; tap < taps; ++tap) {
            const uint8_t* row = firstRow + offset + size_t(tap) * lineStep;
            if (prefetch && uintptr_t(row) + *prefetch < pictureEnd) {
                const auto* ahead = reinterpret_cast<const uint8_t*>(uintptr_t(row) + *prefetch);
                for (size_t piece = 0; piece < kBlockBytes; piece += kCacheLine) __builtin_prefetch(ahead + piece);
            }
            const uint8_t* bytes = row;
            if (endsInside) {
                // A row that ends inside a block: its missing groups decode from zeros and
                // lie beyond the picture's width.
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, bytes, rowBytes - offset);
                bytes = tail;
            }
            addBlock<G>(bytes, m, sums);
        }
        const size_t plane = size_t(block) * kBlockPixels;
        storeInPixelOrder<G>(sums.red02, sums.red13, sums.red45, red + plane);
        storeInPixelOrder<G>(sums.green02, sums.green13, sums.green45, green + plane);
        storeInPixelOrder<G>(sums.blue02, sums.blue13, sums.blue45, blue + plane);
    }
}

void decodeRowsFourGroups(const EnginePicture& picture, const PreviewSourceLines& lines, const Matrix& m, uint16_t* red,
                          uint16_t* green, uint16_t* blue) {
    decodeBlocks<4>(picture, lines, m, red, green, blue);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void decodeRowsEightGroups(const EnginePicture& picture, const PreviewSourceLines& lines,
                                                   const Matrix& m, uint16_t* red, uint16_t* green, uint16_t* blue) {
    decodeBlocks<8>(picture, lines, m, red, green, blue);
}
[[gnu::target("avx512f,avx512bw")]] void decodeRowsSixteenGroups(const EnginePicture& picture,
                                                                 const PreviewSourceLines& lines, const Matrix& m,
                                                                 uint16_t* red, uint16_t* green, uint16_t* blue) {
    decodeBlocks<16>(picture, lines, m, red, green, blue);
}
#endif

int32_t groupsPerBlockUpTo(PreviewV210Rows::Kernel widest) {
#if defined(__x86_64__)
    if (widest == PreviewV210Rows::Kernel::Widest && __builtin_cpu_supports("avx512bw")) return 16;
    if (widest != PreviewV210Rows::Kernel::FourGroups && __builtin_cpu_supports("avx2")) return 8;
#else
    (void)widest;
#endif
    return 4;
}

}  // namespace

PreviewV210Rows::PreviewV210Rows(bool matrix601, Kernel widest)
    : matrix601_(matrix601), groupsPerBlock_(groupsPerBlockUpTo(widest)) {}

bool PreviewV210Rows::rowsHoldWidth(const EnginePicture& picture) {
    return picture.bytesPerRow() >= size_t(groupsFor(picture.width())) * kBytesPerGroup;
}

int32_t PreviewV210Rows::paddedWidth(int32_t width) const {
    const int32_t blocks = (groupsFor(width) + groupsPerBlock_ - 1) / groupsPerBlock_;
    return blocks * groupsPerBlock_ * kPixelsPerGroup + kPreviewTapRun;
}

void PreviewV210Rows::decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, uint16_t* red,
                                 uint16_t* green, uint16_t* blue) const {
    const Matrix& m = matrix601_ ? kBt601 : kBt709;
#if defined(__x86_64__)
    if (groupsPerBlock_ == 16) {
        decodeRowsSixteenGroups(picture, lines, m, red, green, blue);
        return;
    }
    if (groupsPerBlock_ == 8) {
        decodeRowsEightGroups(picture, lines, m, red, green, blue);
        return;
    }
#endif
    decodeRowsFourGroups(picture, lines, m, red, green, blue);
}

}  // namespace orvelo
