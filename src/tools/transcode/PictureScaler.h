#pragma once

// Converts decoded pictures to the encoder's pixel format and size, bicubic when it scales,
// spread over the machine's cores: one thread converting a UHD picture would hold back the
// encoder's threads.

#include "tools/transcode/FfmpegPointers.h"

namespace orvelo {

class PictureScaler {
public:
    // Into `target`, whose buffers, format and size are set. False when FFmpeg cannot.
    bool scale(const AVFrame& source, AVFrame& target);

private:
    ScalerPtr scaler_;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int sourceFormat_ = AV_PIX_FMT_NONE;
};

}  // namespace orvelo
