#include "player/PreviewBoxFilter.h"

#include <algorithm>
#include <cmath>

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

// Nearest, ties to even, as a GPU stores a float into an 8-bit normalised channel.
uint8_t unitToByte(float value) { return uint8_t(std::lrint(value * 255.0f)); }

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
    fillTaps(params.imgW, params.srcW, columns_);
    fillTaps(params.imgH, params.srcH, lines_);

    tapIndex_.clear();
    tapStart_.resize(params.imgW + 1);
    for (uint32_t ox = 0; ox < params.imgW; ++ox) {
        tapStart_[ox] = tapIndex_.size();
        for (int32_t sx = columns_.first[ox]; sx < columns_.end[ox]; sx += columns_.stride[ox]) {
            tapIndex_.push_back(rows.planeIndex(sx));
        }
    }
    tapStart_[params.imgW] = tapIndex_.size();

    const int count = bands.run ? std::max(1, bands.count) : 1;
    const size_t planeLength = size_t(rows.paddedWidth(int32_t(params.srcW)));
    bandSums_.resize(size_t(count));
    for (BandSums& sums : bandSums_) {
        sums.red.resize(planeLength);
        sums.green.resize(planeLength);
        sums.blue.resize(planeLength);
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

// Rows first: each output row's sampled source rows are decoded and summed into its
// column sums in one pass, then each output pixel takes its columns from those sums.
void PreviewBoxFilter::drawBand(const EnginePicture& picture, const PreviewRowDecoder& rows,
                                const PreviewParams& params, const Pixels& target, uint32_t firstLine, uint32_t endLine,
                                BandSums& sums) const {
    const uint32_t width = params.imgW;
    const int32_t* tapIndex = tapIndex_.data();
    const size_t* tapStart = tapStart_.data();
    const int32_t* columnCount = columns_.count.data();
    const float* red = sums.red.data();
    const float* green = sums.green.data();
    const float* blue = sums.blue.data();
    for (uint32_t oy = firstLine; oy < endLine; ++oy) {
        const PreviewSourceLines sourceLines{lines_.first[oy], lines_.end[oy], lines_.stride[oy]};
        rows.decodeRows(picture, sourceLines, sums.red.data(), sums.green.data(), sums.blue.data());

        QRgb* out = target.line(params.imgY0 + oy) + params.imgX0;
        const int32_t lineCount = lines_.count[oy];
        for (uint32_t ox = 0; ox < width; ++ox) {
            float r = 0, g = 0, b = 0;
            for (size_t tap = tapStart[ox]; tap < tapStart[ox + 1]; ++tap) {
                const size_t index = size_t(tapIndex[tap]);
                r += red[index];
                g += green[index];
                b += blue[index];
            }
            const float inverseTaps = 1.0f / float(columnCount[ox] * lineCount);
            out[ox] = qRgb(unitToByte(r * inverseTaps), unitToByte(g * inverseTaps), unitToByte(b * inverseTaps));
        }
    }
}

}  // namespace orvelo
