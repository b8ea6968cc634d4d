#pragma once

// The preview's picture: a v210 or BGRA frame fitted into an image of the given pixel
// size, box-filtered, centred on black. A pure function of its inputs.

#include <QImage>
#include <QSize>

#include "player/EnginePicture.h"
#include "player/PreviewBoxFilter.h"

namespace orvelo {

// True for the formats drawn directly (v210 and BGRA).
bool isDirectPreviewFormat(uint32_t pixelFormat);

// An RGB32 image of `pixelSize`; a null image when nothing can be drawn (another format,
// a picture or size under one pixel, rows too short for the width). The image's rows are
// shared out among `bands`.
QImage renderPreviewImage(const EnginePicture& picture, QSize pixelSize, const PreviewBands& bands = {});

}  // namespace orvelo
