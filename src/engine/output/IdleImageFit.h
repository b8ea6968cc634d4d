#pragma once

// A device's idle picture from a picture file: fitted into the output raster whole,
// centred on opaque black, decoded by FFmpeg as still clips are.

#include <string>

#include "engine/output/RgbaBitmap.h"

namespace orvelo::engine {

// Draws the picture in `path` scaled by min(W / width, H / height) and centred; true when
// it was drawn. Otherwise the bitmap is opaque black: silently for an empty path, with a
// log line naming the file for one that cannot be read.
bool drawIdleImageFitted(const std::string& path, const RgbaBitmap& bitmap);

}  // namespace orvelo::engine
