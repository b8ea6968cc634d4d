#pragma once

// Fits a picture into the preview's image, centred on black, each image pixel the
// average of the source region it covers (at most about 6 × 6 taps per pixel).

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

#include "player/PreviewRowDecoder.h"

namespace orvelo {

struct PreviewParams {
    uint32_t dstW = 0;
    uint32_t dstH = 0;
    uint32_t imgX0 = 0;
    uint32_t imgY0 = 0;
    uint32_t imgW = 0;
    uint32_t imgH = 0;
    uint32_t srcW = 0;
    uint32_t srcH = 0;
    uint32_t matrix601 = 0;

    friend bool operator==(const PreviewParams&, const PreviewParams&) = default;
};

// The picture rectangle for a source in a target of dstW × dstH; every size must be at least 1.
PreviewParams fitPreview(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH);

// Runs work(band) for every band in 0 … count − 1, side by side where it can, and returns
// once all are done.
struct PreviewBands {
    int count = 1;
    std::function<void(int count, const std::function<void(int band)>& work)> run;
};

// One preview row's work after its source rows are summed down their columns.
struct PreviewRowSums {
    const uint16_t* planes[3];  // red, green, blue row sums, in pixel order
    uint16_t* runs;             // room for the run sums of each count in tapCounts
    size_t planeLength;
    size_t sourceLength;
    const std::vector<int32_t>& tapCounts;
    int32_t wordTaps;           // 2 or 4: column ox takes that many entries from wordTaps × ox on
    const uint32_t* columnRun;  // each column's entry in `runs`
    uint32_t* columns[3];       // each column's sums, per component
    const float* columnScale;
    float rowScale;
    QRgb* out;
    size_t width;
};

// Draws pictures into RGB32 images of dstW × dstH. It keeps its tap tables and row sums
// from one image to the next, so that a run of frames of one geometry allocates nothing.
class PreviewBoxFilter {
public:
    // The picture's rows are shared out among `bands` (one band on the calling thread
    // without a runner). The row decoder is used from every band at once.
    void draw(const EnginePicture& picture, const PreviewRowDecoder& rows, const PreviewParams& params, QImage& target,
              const PreviewBands& bands = {});

    // The source span one output column (or row) averages, and how it is sampled.
    struct AxisTaps {
        std::vector<int32_t> first;
        std::vector<int32_t> end;
        std::vector<int32_t> stride;
        std::vector<int32_t> count;
    };

    // The target's pixels, row by row.
    struct Pixels {
        uint8_t* bits;
        size_t bytesPerLine;
        QRgb* line(uint32_t y) const { return reinterpret_cast<QRgb*>(bits + bytesPerLine * y); }
    };

private:
    // Row sums of one band, and the column sums taken from them.
    struct BandSums {
        std::vector<uint16_t> red;
        std::vector<uint16_t> green;
        std::vector<uint16_t> blue;
        // Per component, the run sums of each tap count in use.
        std::vector<uint16_t> runs;
        std::vector<uint32_t> columnRed;
        std::vector<uint32_t> columnGreen;
        std::vector<uint32_t> columnBlue;
    };

    void prepareColumns(const PreviewRowDecoder& rows, const PreviewParams& params);
    void drawBand(const EnginePicture& picture, const PreviewRowDecoder& rows, const PreviewParams& params,
                  const Pixels& target, uint32_t firstLine, uint32_t endLine, BandSums& sums) const;
    void finishRow(BandSums& sums, float rowScale, QRgb* out) const;

    AxisTaps columns_;
    AxisTaps lines_;
    size_t planeLength_ = 0;
    // Every column's taps adjacent: its sum is one entry of the run sums of its tap count, at
    // columnRun_; tapCounts_ lists the counts in use.
    bool adjacentTaps_ = true;
    // 2 or 4 when every column takes that many taps, each column's following the last's.
    int32_t wordTaps_ = 0;
    std::vector<int32_t> tapCounts_;
    std::vector<uint32_t> columnRun_;
    // 255 over the taps' full scale, per column.
    std::vector<float> columnScale_;
    std::vector<BandSums> bandSums_;
};

}  // namespace orvelo
