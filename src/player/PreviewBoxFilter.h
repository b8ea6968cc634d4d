#pragma once

// Fits a picture into the preview's image, centred on black, each image pixel the
// average of the source region it covers (at most about 6 × 6 taps per pixel).

#include <QImage>

#include <cstdint>
#include <functional>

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

// Draws into `target`, an RGB32 image of dstW × dstH; the picture's rows are shared out
// among `bands` (one band on the calling thread without a runner). The row decoder is
// used from every band at once.
void drawBoxFiltered(const EnginePicture& picture, const PreviewRowDecoder& rows, const PreviewParams& params,
                     QImage& target, const PreviewBands& bands = {});

}  // namespace orvelo
