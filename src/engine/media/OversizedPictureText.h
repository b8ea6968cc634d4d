#pragma once

// What the operator reads about a file whose pictures are larger than ORVELO can decode,
// whether its movie header or its picture's own header says so.

#include <string>

#include "mediaio/PictureSizeRefusals.h"

namespace orvelo::engine {

// Names the file, its pictures' size and the largest ORVELO decodes, and says what to do.
std::string oversizedPictureText(const std::string& path, PictureSize size);

}  // namespace orvelo::engine
