#pragma once

// The engine's picture buffer under the names the application side uses: the preview
// draws the engine's pictures as they are, without a copy.

#include "engine/FourCC.h"
#include "engine/PixelBuffer.h"

namespace orvelo {

using engine::CleanAperture;
using engine::fourCC;
using engine::kPixelFormat2vuy;
using engine::kPixelFormatBGRA;
using engine::kPixelFormatL10r;
using engine::kPixelFormatL64r;
using engine::kPixelFormatV210;
using engine::PixelBuffer;
using engine::PixelBufferAttachments;
using engine::RetainedPixelBuffer;
using engine::YCbCrMatrix;

}  // namespace orvelo
