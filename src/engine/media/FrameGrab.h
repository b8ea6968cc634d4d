#pragma once

// One picture of a media file, small, for a thumbnail: the clip's own reader decodes it
// and swscale shrinks it; a still is drawn as the output draws it, shrunk while decoding. Any thread; every read is
// bounded by mediaReadTimeLimit(), so a file on a mount that stopped answering fails instead of holding the caller for
// good.

#include <cstdint>
#include <string>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

// The 32BGRA picture shown at `seconds` into the first video track, fitted within
// `maxWidth` × `maxHeight` with its shape (pixel aspect included) kept and never enlarged.
// Empty with `error` set to a text for the operator when there is no picture to give.
RetainedPixelBuffer grabFrameBGRA(const std::string& path, double seconds, int32_t maxWidth, int32_t maxHeight,
                                  std::string& error);

}  // namespace orvelo::engine
