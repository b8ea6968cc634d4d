#include "player/PreviewV210Rows.h"

#include <cstring>

namespace orvelo {
namespace {

// The compiler's portable vector types: four lanes (SSE on x86-64, NEON on arm64) and,
// where the processor has AVX2, eight.
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef float F32x4 __attribute__((vector_size(16)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef float F32x8 __attribute__((vector_size(32)));

constexpr int32_t kPixelsPerGroup = 6;
constexpr size_t kBytesPerGroup = 16;

int32_t groupsFor(int32_t width) { return (width + kPixelsPerGroup - 1) / kPixelsPerGroup; }

struct Matrix {
    float redFromCr;
    float greenFromCb;
    float greenFromCr;
    float blueFromCb;
};
constexpr Matrix kBt709{1.5748f, 0.1873f, 0.4681f, 1.8556f};
constexpr Matrix kBt601{1.402f, 0.344136f, 0.714136f, 1.772f};

bool processorHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The kernels below are written once for either width and always inlined into a caller
// built for that width, so that the eight-lane copy is compiled with AVX2.

template <typename F>
[[gnu::always_inline]] inline F unitClamp(F value) {
    const F low = value < 0.0f ? F{} : value;
    return low > 1.0f ? F{} + 1.0f : low;
}

template <typename U>
[[gnu::always_inline]] inline U field(U words, int shift) {
    return (words >> shift) & 0x3ffu;
}

// 10-bit video range to 0…1: luma over 64…940, chroma over 64…960 centred on 512.
template <typename F, typename U>
[[gnu::always_inline]] inline F lumaOf(U code) {
    return (__builtin_convertvector(code, F) - 64.0f) * (1.0f / 876.0f);
}
template <typename F, typename U>
[[gnu::always_inline]] inline F chromaOf(U code) {
    return (__builtin_convertvector(code, F) - 512.0f) * (1.0f / 896.0f);
}

// Loads one block of groups and transposes it so that vector k holds word k of every
// group in the block.
[[gnu::always_inline]] inline void loadTransposed(const uint8_t* bytes, U32x4 (&w)[4]) {
    U32x4 a, b, c, d;
    std::memcpy(&a, bytes, 16);
    std::memcpy(&b, bytes + 16, 16);
    std::memcpy(&c, bytes + 32, 16);
    std::memcpy(&d, bytes + 48, 16);
    const U32x4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const U32x4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const U32x4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const U32x4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    w[0] = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    w[1] = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    w[2] = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    w[3] = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline void loadTransposed(const uint8_t* bytes, U32x8 (&w)[4]) {
    U32x8 a, b, c, d;  // two groups each
    std::memcpy(&a, bytes, 32);
    std::memcpy(&b, bytes + 32, 32);
    std::memcpy(&c, bytes + 64, 32);
    std::memcpy(&d, bytes + 96, 32);
    const U32x8 ab01 = __builtin_shufflevector(a, b, 0, 4, 8, 12, 1, 5, 9, 13);
    const U32x8 ab23 = __builtin_shufflevector(a, b, 2, 6, 10, 14, 3, 7, 11, 15);
    const U32x8 cd01 = __builtin_shufflevector(c, d, 0, 4, 8, 12, 1, 5, 9, 13);
    const U32x8 cd23 = __builtin_shufflevector(c, d, 2, 6, 10, 14, 3, 7, 11, 15);
    w[0] = __builtin_shufflevector(ab01, cd01, 0, 1, 2, 3, 8, 9, 10, 11);
    w[1] = __builtin_shufflevector(ab01, cd01, 4, 5, 6, 7, 12, 13, 14, 15);
    w[2] = __builtin_shufflevector(ab23, cd23, 0, 1, 2, 3, 8, 9, 10, 11);
    w[3] = __builtin_shufflevector(ab23, cd23, 4, 5, 6, 7, 12, 13, 14, 15);
}

// One block: as many groups as the vectors have lanes. Each pixel position of a group
// is one vector, so the planes keep that order: pixel p of group g sits at p × lanes + g.
// The block's sums down the lines stay here, close at hand, until the block is done.
template <typename F>
struct BlockSums {
    F red[6] = {};
    F green[6] = {};
    F blue[6] = {};
};

template <typename U, typename F>
[[gnu::always_inline]] inline void addBlock(const uint8_t* bytes, const Matrix& m, BlockSums<F>& sums) {
    U w[4];
    loadTransposed(bytes, w);

    // w0 = Cb0 Y0 Cr0, w1 = Y1 Cb1 Y2, w2 = Cr1 Y3 Cb2, w3 = Y4 Cr2 Y5.
    const F y[6] = {lumaOf<F>(field(w[0], 10)), lumaOf<F>(field(w[1], 0)), lumaOf<F>(field(w[1], 20)),
                    lumaOf<F>(field(w[2], 10)), lumaOf<F>(field(w[3], 0)), lumaOf<F>(field(w[3], 20))};
    const F cb[3] = {chromaOf<F>(field(w[0], 0)), chromaOf<F>(field(w[1], 10)), chromaOf<F>(field(w[2], 20))};
    const F cr[3] = {chromaOf<F>(field(w[0], 20)), chromaOf<F>(field(w[2], 0)), chromaOf<F>(field(w[3], 10))};

    for (int pair = 0; pair < 3; ++pair) {
        const F redTerm = m.redFromCr * cr[pair];
        const F greenTerm = m.greenFromCb * cb[pair] + m.greenFromCr * cr[pair];
        const F blueTerm = m.blueFromCb * cb[pair];
        for (int p = 2 * pair; p < 2 * pair + 2; ++p) {
            sums.red[p] += unitClamp(y[p] + redTerm);
            sums.green[p] += unitClamp(y[p] - greenTerm);
            sums.blue[p] += unitClamp(y[p] + blueTerm);
        }
    }
}

template <typename U, typename F>
[[gnu::always_inline]] inline void decodeBlocks(const EnginePicture& picture, const PreviewSourceLines& lines,
                                                const Matrix& m, float* red, float* green, float* blue) {
    constexpr int32_t kLanes = int32_t(sizeof(U) / sizeof(uint32_t));
    constexpr size_t kBlockBytes = kBytesPerGroup * kLanes;
    constexpr size_t kBlockPixels = kPixelsPerGroup * kLanes;
    const int32_t blocks = (groupsFor(picture.width()) + kLanes - 1) / kLanes;
    const size_t rowBytes = picture.bytesPerRow();
    for (int32_t block = 0; block < blocks; ++block) {
        const size_t offset = size_t(block) * kBlockBytes;
        BlockSums<F> sums;
        for (int32_t line = lines.first; line < lines.end; line += lines.stride) {
            const uint8_t* row = picture.row(line);
            if (offset + kBlockBytes <= rowBytes) {
                addBlock<U, F>(row + offset, m, sums);
            } else {
                // A row that ends inside a block: its missing groups decode from zeros and
                // lie beyond the picture's width.
                uint8_t tail[kBlockBytes] = {};
                std::memcpy(tail, row + offset, rowBytes - offset);
                addBlock<U, F>(tail, m, sums);
            }
        }
        const size_t plane = size_t(block) * kBlockPixels;
        for (int p = 0; p < 6; ++p) {
            std::memcpy(red + plane + kLanes * p, &sums.red[p], sizeof(F));
            std::memcpy(green + plane + kLanes * p, &sums.green[p], sizeof(F));
            std::memcpy(blue + plane + kLanes * p, &sums.blue[p], sizeof(F));
        }
    }
}

void decodeRowsFourLanes(const EnginePicture& picture, const PreviewSourceLines& lines, const Matrix& m, float* red,
                         float* green, float* blue) {
    decodeBlocks<U32x4, F32x4>(picture, lines, m, red, green, blue);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void decodeRowsEightLanes(const EnginePicture& picture, const PreviewSourceLines& lines,
                                                  const Matrix& m, float* red, float* green, float* blue) {
    decodeBlocks<U32x8, F32x8>(picture, lines, m, red, green, blue);
}
#endif

}  // namespace

PreviewV210Rows::PreviewV210Rows(bool matrix601, bool widestKernel)
    : matrix601_(matrix601), groupsPerBlock_(widestKernel && processorHasAvx2() ? 8 : 4) {}

bool PreviewV210Rows::rowsHoldWidth(const EnginePicture& picture) {
    return picture.bytesPerRow() >= size_t(groupsFor(picture.width())) * kBytesPerGroup;
}

int32_t PreviewV210Rows::paddedWidth(int32_t width) const {
    const int32_t blocks = (groupsFor(width) + groupsPerBlock_ - 1) / groupsPerBlock_;
    return blocks * groupsPerBlock_ * kPixelsPerGroup;
}

int32_t PreviewV210Rows::planeIndex(int32_t column) const {
    const int32_t blockPixels = groupsPerBlock_ * kPixelsPerGroup;
    const int32_t block = column / blockPixels;
    const int32_t inBlock = column % blockPixels;
    return block * blockPixels + (inBlock % kPixelsPerGroup) * groupsPerBlock_ + inBlock / kPixelsPerGroup;
}

void PreviewV210Rows::decodeRows(const EnginePicture& picture, const PreviewSourceLines& lines, float* red,
                                 float* green, float* blue) const {
    const Matrix& m = matrix601_ ? kBt601 : kBt709;
#if defined(__x86_64__)
    if (groupsPerBlock_ == 8) {
        decodeRowsEightLanes(picture, lines, m, red, green, blue);
        return;
    }
#endif
    decodeRowsFourLanes(picture, lines, m, red, green, blue);
}

}  // namespace orvelo
