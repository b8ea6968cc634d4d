#include "player/PreviewBoxFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvelo {
namespace {

// The source span one output column (or row) averages, and how it is sampled.
struct AxisTaps {
    std::vector<int32_t> first;
    std::vector<int32_t> end;
    std::vector<int32_t> stride;
    std::vector<int32_t> count;
};

AxisTaps tapsFor(uint32_t imageLength, uint32_t sourceLength) {
    AxisTaps taps;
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
    return taps;
}

int32_t roundHalfAway(double value) { return int32_t(std::lround(value)); }

// Nearest, ties to even, as a GPU stores a float into an 8-bit normalised channel.
uint8_t unitToByte(float value) { return uint8_t(std::lrint(value * 255.0f)); }

// Black around the picture rectangle; the rectangle itself is written pixel by pixel.
void fillBands(const PreviewParams& params, QImage& target) {
    const QRgb black = qRgb(0, 0, 0);
    for (uint32_t y = 0; y < params.dstH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(int(y)));
        if (y < params.imgY0 || y >= params.imgY0 + params.imgH) {
            std::fill_n(line, params.dstW, black);
        } else {
            std::fill_n(line, params.imgX0, black);
            std::fill(line + params.imgX0 + params.imgW, line + params.dstW, black);
        }
    }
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

void drawBoxFiltered(const EnginePicture& picture, const PreviewRowDecoder& rows, const PreviewParams& params,
                     QImage& target, const PreviewBands& bands) {
    fillBands(params, target);
    const AxisTaps columns = tapsFor(params.imgW, params.srcW);
    const AxisTaps lines = tapsFor(params.imgH, params.srcH);

    // Each output column's taps as plane indices, listed one column after another.
    std::vector<int32_t> tapIndex;
    std::vector<size_t> tapStart(params.imgW + 1, 0);
    for (uint32_t ox = 0; ox < params.imgW; ++ox) {
        tapStart[ox] = tapIndex.size();
        for (int32_t sx = columns.first[ox]; sx < columns.end[ox]; sx += columns.stride[ox]) {
            tapIndex.push_back(rows.planeIndex(sx));
        }
    }
    tapStart[params.imgW] = tapIndex.size();
    const size_t planeLength = size_t(rows.paddedWidth(int32_t(params.srcW)));

    // Rows first: each output row's sampled source rows are decoded and summed into its
    // column sums in one pass, then each output pixel takes its columns from those sums.
    const int count = bands.run ? std::max(1, bands.count) : 1;
    const auto drawBand = [&](int band) {
        std::vector<float> columnRed(planeLength), columnGreen(planeLength), columnBlue(planeLength);
        const uint32_t end = uint32_t(uint64_t(params.imgH) * uint64_t(band + 1) / uint64_t(count));
        for (uint32_t oy = uint32_t(uint64_t(params.imgH) * uint64_t(band) / uint64_t(count)); oy < end; ++oy) {
            const PreviewSourceLines sourceLines{lines.first[oy], lines.end[oy], lines.stride[oy]};
            rows.decodeRows(picture, sourceLines, columnRed.data(), columnGreen.data(), columnBlue.data());

            auto* out = reinterpret_cast<QRgb*>(target.scanLine(int(params.imgY0 + oy))) + params.imgX0;
            for (uint32_t ox = 0; ox < params.imgW; ++ox) {
                float r = 0, g = 0, b = 0;
                for (size_t tap = tapStart[ox]; tap < tapStart[ox + 1]; ++tap) {
                    const size_t index = size_t(tapIndex[tap]);
                    r += columnRed[index];
                    g += columnGreen[index];
                    b += columnBlue[index];
                }
                const float inverseTaps = 1.0f / float(columns.count[ox] * lines.count[oy]);
                out[ox] = qRgb(unitToByte(r * inverseTaps), unitToByte(g * inverseTaps), unitToByte(b * inverseTaps));
            }
        }
    };
    if (count == 1) {
        drawBand(0);
    } else {
        bands.run(count, drawBand);
    }
}

}  // namespace orvelo
