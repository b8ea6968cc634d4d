#pragma once

// Pictures in formats the preview does not draw directly (8-bit 4:2:2, 10-bit RGB,
// 16-bit RGBA) are converted to BGRA first, into one buffer reused frame after frame.

#include "player/EnginePicture.h"

struct SwsContext;

namespace orvelo {

class PreviewFallbackConverter {
public:
    PreviewFallbackConverter() = default;
    ~PreviewFallbackConverter();
    PreviewFallbackConverter(const PreviewFallbackConverter&) = delete;
    PreviewFallbackConverter& operator=(const PreviewFallbackConverter&) = delete;

    // The BGRA copy, valid until the next call; null when the picture cannot be converted.
    const EnginePicture* convert(const EnginePicture& source);

private:
    SwsContext* transfer_ = nullptr;
    EnginePicture fallbackBuf_;
};

}  // namespace orvelo
