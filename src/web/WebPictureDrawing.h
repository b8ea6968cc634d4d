#pragma once

// Draws a web page's snapshot into an engine picture of 32-bit BGRA, placed as
// WebFrameGeometry says: the drawing replaces the picture's old contents, alpha included.

#include <QImage>

#include "engine/player_api.h"

namespace orvelo::WebPictureDrawing {

// False, with the picture untouched, when the picture is not a BGRA one with memory or when
// either the image or the picture has no pixels.
bool draw(const QImage& image, orvelo_pixel_buffer* picture);

}  // namespace orvelo::WebPictureDrawing
