#pragma once

// What the operator reads about a file whose pictures are larger than ORVELO can decode,
// whether its movie header or its picture's own header says so.

#include <string>

#include "engine/base/FfmpegLog.h"

namespace orvelo::engine {

// The largest side of a square picture the decoders accept (they refuse any picture of more
// than about 268 million pixels with their padding counted).
inline constexpr int kLargestDecodableSide = 16000;

// Names the file, its pictures' size and the largest ORVELO decodes, and says what to do.
std::string oversizedPictureText(const std::string& path, PictureSize size);

}  // namespace orvelo::engine
