#pragma once

// Draws a still image into a 32BGRA picture at the output raster, the way a still clip
// is shown: scaled (up or down) to fit, centred, on opaque black, so that the image is
// letterboxed or pillarboxed and never cropped. Transparent parts show the black. A photo
// stands upright as its EXIF orientation asks, as in any photo viewer.
// Images are decoded by decodeStill (StillDecoder.h): one above its pixel limit is refused
// from its header, and a large one is shrunk while decoding where its decoder can.

#include <cstdint>
#include <string>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

// The picture of a still clip at `width` × `height` (a side below 1 is taken as 1920
// wide or 1080 high); plain black for an empty path. An image that cannot be read leaves the picture
// black and, when `errorText` is given, says why in a text for the operator (cleared on
// success). Empty only when the raster cannot be allocated.
RetainedPixelBuffer renderImageBGRA(const std::string& imagePath, int32_t width, int32_t height,
                                    std::string* errorText = nullptr);

// A still clip's picture with the image's size as shown, from one read of the file.
struct RenderedStill {
    // As renderImageBGRA gives it.
    RetainedPixelBuffer picture;
    // The image's pixel size as shown, its sides swapped when its EXIF orientation turns
    // it a quarter; 0 when it cannot be read or has no pixels.
    int32_t shownWidth = 0;
    int32_t shownHeight = 0;
    // Why the image could not be read or drawn, for the operator; empty on success.
    std::string error;
};
RenderedStill renderStill(const std::string& imagePath, int32_t width, int32_t height);

// A still's picture for a thumbnail: upright, fitted within `maxWidth` × `maxHeight` with
// its shape kept and never enlarged, transparent parts on black. Empty with `error` set
// to a text for the operator when there is none.
RetainedPixelBuffer renderStillThumbnail(const std::string& imagePath, int32_t maxWidth, int32_t maxHeight,
                                         std::string& error);

}  // namespace orvelo::engine
