#include "player/PreviewBoxFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace orvelo {
namespace {

void fillTaps(uint32_t imageLength, uint32_t sourceLength, PreviewBoxFilter::AxisTaps& taps) {
    taps.first.resize(imageLength);
    taps.end.resize(imageLength);
    taps.stride.resize(imageLength);
    taps.count.resize(imageLength);
    const float source = float(sourceLength);
    const float image = float(imageLength);
    for (uint32_t o = 0; o < imageLength; ++o) {
        const float start = float(o) * source / image;
        const float stop = float(o + 1) * source / image;
        // Kept inside the source even where single-precision rounding would step past it.
        const int32_t first = std::min(int32_t(start), int32_t(sourceLength) - 1);
        const int32_t end = std::min(std::max(first + 1, int32_t(std::ceil(stop))), int32_t(sourceLength));
        const int32_t stride = std::max(1, (end - first + 5) / 6);
        taps.first[o] = first;
        taps.end[o] = end;
        taps.stride[o] = stride;
        taps.count[o] = (end - first + stride - 1) / stride;
    }
}

int32_t roundHalfAway(double value) { return int32_t(std::lround(value)); }

// Black around the picture rectangle; the rectangle itself is written pixel by pixel.
void fillBands(const PreviewParams& params, const PreviewBoxFilter::Pixels& target) {
    const QRgb black = qRgb(0, 0, 0);
    for (uint32_t y = 0; y < params.dstH; ++y) {
        QRgb* line = target.line(y);
        if (y < params.imgY0 || y >= params.imgY0 + params.imgH) {
            std::fill_n(line, params.dstW, black);
        } else {
            std::fill_n(line, params.imgX0, black);
            std::fill(line + params.imgX0 + params.imgW, line + params.dstW, black);
        }
    }
}

// Sum of each run of `Taps` adjacent entries, for every start below `length`.
template <int Taps>
[[gnu::always_inline]] inline void runSumsOf(const uint16_t* __restrict plane, uint16_t* __restrict sums,
                                             size_t length) {
    for (size_t x = 0; x < length; ++x) {
        uint16_t sum = plane[x];
        for (int tap = 1; tap < Taps; ++tap) sum = uint16_t(sum + plane[x + size_t(tap)]);
        sums[x] = sum;
    }
}

[[gnu::always_inline]] inline void runSums(int32_t taps, const uint16_t* plane, uint16_t* sums, size_t length) {
    switch (taps) {
    case 1: runSumsOf<1>(plane, sums, length); break;
    case 2: runSumsOf<2>(plane, sums, length); break;
    case 3: runSumsOf<3>(plane, sums, length); break;
    case 4: runSumsOf<4>(plane, sums, length); break;
    case 5: runSumsOf<5>(plane, sums, length); break;
    default: runSumsOf<6>(plane, sums, length); break;
    }
}

// Nearest, ties to even, as a GPU stores a float into an 8-bit normalised channel; written
// so that the loop around it vectorises. Exact for 0 ≤ value < 2^22.
[[gnu::always_inline]] inline uint32_t nearestByte(float value) {
    return std::bit_cast<uint32_t>(value + 12582912.0f) - 0x4b400000u;
}

[[gnu::always_inline]] inline void packRowOf(const PreviewRowSums& row) {
    for (size_t ox = 0; ox < row.width; ++ox) {
        const float scale = row.columnScale[ox] * row.rowScale;
        row.out[ox] = 0xff000000u | nearestByte(float(row.columns[0][ox]) * scale) << 16 |
                      nearestByte(float(row.columns[1][ox]) * scale) << 8 |
                      nearestByte(float(row.columns[2][ox]) * scale);
    }
}

// The sum of column ox's `Taps` entries of a plane, where every column takes the `Taps`
// entries after the last's (a halved or quartered picture): they fill one 32- or 64-bit
// word, added as one. Two entries sum to at most 12 taps, so the halves never carry.
template <int Taps>
[[gnu::always_inline]] inline uint32_t wordColumnSum(const uint16_t* plane, size_t ox) {
    uint32_t pairs;
    std::memcpy(&pairs, plane + Taps * ox, sizeof pairs);
    if constexpr (Taps == 4) {
        uint32_t second;
        std::memcpy(&second, plane + Taps * ox + 2, sizeof second);
        pairs += second;
    }
    return (pairs & 0xffffu) + (pairs >> 16);
}

// Each column's sums taken and packed in one pass, with no column sums kept between.
template <int Taps>
[[gnu::always_inline]] inline void packWordColumnsOf(const PreviewRowSums& row) {
    for (size_t ox = 0; ox < row.width; ++ox) {
        const float scale = row.columnScale[ox] * row.rowScale;
        row.out[ox] = 0xff000000u | nearestByte(float(wordColumnSum<Taps>(row.planes[0], ox)) * scale) << 16 |
                      nearestByte(float(wordColumnSum<Taps>(row.planes[1], ox)) * scale) << 8 |
                      nearestByte(float(wordColumnSum<Taps>(row.planes[2], ox)) * scale);
    }
}

[[gnu::always_inline]] inline void packWordColumns(const PreviewRowSums& row) {
    if (row.wordTaps == 2) {
        packWordColumnsOf<2>(row);
    } else {
        packWordColumnsOf<4>(row);
    }
}

// Every column's taps adjacent: each column sum is one entry of the run sums of its count.
[[gnu::always_inline]] inline void finishRowOf(const PreviewRowSums& row) {
    if (row.wordTaps > 0) {
        packWordColumns(row);
        return;
    }
    const size_t componentRuns = row.tapCounts.size() * row.planeLength;
    for (size_t c = 0; c < 3; ++c) {
        for (size_t slot = 0; slot < row.tapCounts.size(); ++slot) {
            runSums(row.tapCounts[slot], row.planes[c], row.runs + c * componentRuns + slot * row.planeLength,
                    row.sourceLength);
        }
    }
    // The three components' entries sit at the same place in their runs: one index each.
    const uint16_t* red = row.runs;
    const uint16_t* green = red + componentRuns;
    const uint16_t* blue = green + componentRuns;
    uint32_t* __restrict redColumns = row.columns[0];
    uint32_t* __restrict greenColumns = row.columns[1];
    uint32_t* __restrict blueColumns = row.columns[2];
    for (size_t ox = 0; ox < row.width; ++ox) {
        const uint32_t run = row.columnRun[ox];
        redColumns[ox] = red[run];
        greenColumns[ox] = green[run];
        blueColumns[ox] = blue[run];
    }
    packRowOf(row);
}

// The same loops in copies for the processor's vectors: AVX-512 or AVX2 where it has them.
void finishRowPortable(const PreviewRowSums& row) { finishRowOf(row); }
void packRowPortable(const PreviewRowSums& row) { packRowOf(row); }
#if defined(__x86_64__)
[[gnu::target("arch=x86-64-v3")]] void finishRowAvx2(const PreviewRowSums& row) { finishRowOf(row); }
[[gnu::target("arch=x86-64-v3")]] void packRowAvx2(const PreviewRowSums& row) { packRowOf(row); }
[[gnu::target("arch=x86-64-v4")]] void finishRowAvx512(const PreviewRowSums& row) { finishRowOf(row); }
[[gnu::target("arch=x86-64-v4")]] void packRowAvx512(const PreviewRowSums& row) { packRowOf(row); }
#endif

struct RowLoops {
    void (*finishRow)(const PreviewRowSums&);
    void (*packRow)(const PreviewRowSums&);
};

const RowLoops& rowLoops() {
    static const RowLoops loops = [] {
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx512bw")) return RowLoops{finishRowAvx512, packRowAvx512};
        if (__builtin_cpu_supports("avx2")) return RowLoops{finishRowAvx2, packRowAvx2};
#endif
        return RowLoops{finishRowPortable, packRowPortable};
    }();
    return loops;
}

}  // namespace

PreviewParams fitPreview(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH) {
    PreviewParams params;
    params.dstW = uint32_t(dstW);
    params.dstH = uint32_t(dstH);
    params.srcW = uint32_t(srcW);
    params.srcH = uint32_t(srcH);
    const double scale = std::min(double(dstH) / srcH, double(dstW) / srcW);
    params.imgW = uint32_t(std::max(1, roundHalfAway(scale * srcW)));
    params.imgH = uint32_t(std::max(1, roundHalfAway(scale * srcH)));
    params.imgX0 = uint32_t(std::max(0, (dstW - int32_t(params.imgW)) / 2));
    params.imgY0 = uint32_t(std::max(0, (dstH - int32_t(params.imgH)) / 2));
    return params;
}

void PreviewBoxFilter::draw(const EnginePicture& picture, const PreviewRowDecoder& rows, const PreviewParams& params,
                            QImage& target, const PreviewBands& bands) {
    // Taken once here: the bands write their rows through it without touching the image.
    const Pixels pixels{target.bits(), size_t(target.bytesPerLine())};
    fillBands(params, pixels);
    fillTaps(params.imgH, params.srcH, lines_);
    prepareColumns(rows, params);

    const int count = bands.run ? std::max(1, bands.count) : 1;
    bandSums_.resize(size_t(count));
    for (BandSums& sums : bandSums_) {
        sums.red.resize(planeLength_);
        sums.green.resize(planeLength_);
        sums.blue.resize(planeLength_);
        sums.runs.resize(adjacentTaps_ ? 3 * tapCounts_.size() * planeLength_ : 0);
        sums.columnRed.resize(params.imgW);
        sums.columnGreen.resize(params.imgW);
        sums.columnBlue.resize(params.imgW);
    }
    const auto drawShare = [&](int band) {
        const uint32_t firstLine = uint32_t(uint64_t(params.imgH) * uint64_t(band) / uint64_t(count));
        const uint32_t endLine = uint32_t(uint64_t(params.imgH) * uint64_t(band + 1) / uint64_t(count));
        drawBand(picture, rows, params, pixels, firstLine, endLine, bandSums_[size_t(band)]);
    };
    if (count == 1) {
        drawShare(0);
    } else {
        bands.run(count, drawShare);
    }
}

void PreviewBoxFilter::prepareColumns(const PreviewRowDecoder& rows, const PreviewParams& params) {
    fillTaps(params.imgW, params.srcW, columns_);
    planeLength_ = size_t(rows.paddedWidth(int32_t(params.srcW)));
    adjacentTaps_ = std::all_of(columns_.stride.begin(), columns_.stride.end(), [](int32_t s) { return s == 1; });
    wordTaps_ =
        adjacentTaps_ && (columns_.count.front() == 2 || columns_.count.front() == 4) ? columns_.count.front() : 0;
    for (uint32_t ox = 0; ox < params.imgW && wordTaps_ > 0; ++ox) {
        if (columns_.count[ox] != wordTaps_ || columns_.first[ox] != int32_t(ox) * wordTaps_) wordTaps_ = 0;
    }
    tapCounts_.clear();
    columnRun_.resize(params.imgW);
    columnScale_.resize(params.imgW);
    for (uint32_t ox = 0; ox < params.imgW; ++ox) {
        const int32_t taps = columns_.count[ox];
        auto slot = std::find(tapCounts_.begin(), tapCounts_.end(), taps);
        if (slot == tapCounts_.end()) slot = tapCounts_.insert(tapCounts_.end(), taps);
        columnRun_[ox] = uint32_t(size_t(slot - tapCounts_.begin()) * planeLength_ + size_t(columns_.first[ox]));
        columnScale_[ox] = 255.0f / float(kPreviewUnit * taps);
    }
}

// Each preview pixel's column sums from its row's row sums, then its colour.
void PreviewBoxFilter::finishRow(BandSums& sums, float rowScale, QRgb* out) const {
    const size_t width = columns_.first.size();
    const PreviewRowSums row{{sums.red.data(), sums.green.data(), sums.blue.data()},
                             sums.runs.data(),
                             planeLength_,
                             planeLength_ - size_t(kPreviewTapRun),
                             tapCounts_,
                             wordTaps_,
                             columnRun_.data(),
                             {sums.columnRed.data(), sums.columnGreen.data(), sums.columnBlue.data()},
                             columnScale_.data(),
                             rowScale,
                             out,
                             width};
    if (adjacentTaps_) {
        rowLoops().finishRow(row);
        return;
    }
    for (size_t c = 0; c < 3; ++c) {
        for (size_t ox = 0; ox < width; ++ox) {
            uint32_t sum = 0;
            for (int32_t tap = 0; tap < columns_.count[ox]; ++tap) {
                sum += row.planes[c][size_t(columns_.first[ox] + tap * columns_.stride[ox])];
            }
            row.columns[c][ox] = sum;
        }
    }
    rowLoops().packRow(row);
}

// Rows first: each output row's sampled source rows are decoded and summed down their
// columns in one pass, then each output pixel takes its columns from those sums.
void PreviewBoxFilter::drawBand(const EnginePicture& picture, const PreviewRowDecoder& rows,
                                const PreviewParams& params, const Pixels& target, uint32_t firstLine, uint32_t endLine,
                                BandSums& sums) const {
    for (uint32_t oy = firstLine; oy < endLine; ++oy) {
        const PreviewSourceLines sourceLines{lines_.first[oy], lines_.end[oy], lines_.stride[oy]};
        rows.decodeRows(picture, sourceLines, sums.red.data(), sums.green.data(), sums.blue.data());
        finishRow(sums, 1.0f / float(lines_.count[oy]), target.line(params.imgY0 + oy) + params.imgX0);
    }
}

}  // namespace orvelo
