#pragma once

// A device's idle picture from a picture file: fitted into the output raster whole,
// centred on opaque black, decoded by FFmpeg as still clips are.

#include <string>

#include "engine/output/RgbaBitmap.h"

namespace orvelo::engine {

// How a sink words the log line of a picture it cannot draw.
struct IdleImageLogText {
    const char* tag;
    // Around the file's name.
    const char* loadFailedBefore;
    const char* loadFailedAfter;
    const char* canvasFailed;
};

inline constexpr IdleImageLogText kAjaIdleImageLogText{
    "AJA-SINK", "idle image: failed to load '", "' \u2014 falling back to black",
    "idle image: bitmap context creation failed \u2014 falling back to black"};

// Draws the picture in `path` scaled by min(W / width, H / height) and centred; true when
// it was drawn. Otherwise the bitmap is opaque black: silently for an empty path, with a
// log line naming the file for one that cannot be read.
bool drawIdleImageFitted(const std::string& path, const RgbaBitmap& bitmap,
                         const IdleImageLogText& logText = kAjaIdleImageLogText);

}  // namespace orvelo::engine
