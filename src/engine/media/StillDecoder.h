#pragma once

// Decodes a still image with FFmpeg's image decoders, judged by its header first: an image
// above kStillPixelLimit is refused before any of its pixels are decoded or allocated, and
// one below it is decoded shrunk where its decoder can shrink while decoding (JPEG by
// halves, down to an eighth), never below the size it fills on the output. Every read goes
// through the engine's file reads and their deadline.

#include <cstdint>
#include <string>

#include "engine/base/FfmpegPointers.h"

namespace orvelo::engine {

// The most pixels a still may have: about a 20000 × 10000 photo. Larger images would
// cost gigabytes and seconds to decode for a picture shown at the output's size.
inline constexpr int64_t kStillPixelLimit = 200'000'000;

struct DecodedStill {
    // The picture as decoded, perhaps shrunk; null when there is none.
    FramePointer picture;
    // The image's stored pixel size, before any shrinking.
    int32_t width = 0;
    int32_t height = 0;
    // Why there is no picture, for the operator; empty when there is one.
    std::string error;
};

// What the operator is told about a file that is no picture the engine can read.
std::string unreadableStillText(const std::string& path);

struct StillHeader {
    // The stored pixel size the header gives; 0 when it could not be read.
    int32_t width = 0;
    int32_t height = 0;
    // Why the image cannot be shown (empty, unreadable, above kStillPixelLimit or not
    // answering), for the operator; empty when it can.
    std::string error;
};

// The image in `path` judged from its header alone: no pixel is decoded.
StillHeader readStillHeader(const std::string& path);

// The image in `path`, shrunk while decoding no further than the size it fills, whichever
// way up it stands, in a `fillWidth` × `fillHeight` raster.
DecodedStill decodeStill(const std::string& path, int32_t fillWidth, int32_t fillHeight);

}  // namespace orvelo::engine
