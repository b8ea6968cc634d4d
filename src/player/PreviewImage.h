#pragma once

// The preview's picture: a v210 or BGRA frame fitted into an image of the given pixel
// size, box-filtered, centred on black.

#include <QImage>
#include <QSize>

#include "player/EnginePicture.h"
#include "player/PreviewBoxFilter.h"

namespace orvelo {

// True for the formats drawn directly (v210 and BGRA).
bool isDirectPreviewFormat(uint32_t pixelFormat);

// Draws into `target`, an RGB32 image of the preview's pixel size, its rows shared out
// among `bands`; false, with `target` left unspecified, when nothing can be drawn (another
// format, a picture or target under one pixel, rows too short for the width).
bool drawPreviewImage(const EnginePicture& picture, QImage& target, PreviewBoxFilter& filter,
                      const PreviewBands& bands = {});

// The same into a new image of `pixelSize`; a null image when nothing can be drawn.
QImage renderPreviewImage(const EnginePicture& picture, QSize pixelSize, const PreviewBands& bands = {});

}  // namespace orvelo
