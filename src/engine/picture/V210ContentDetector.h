#pragma once

// Tells black programme pictures from pictures with content by sampling a v210 frame,
// and logs each change of the programme between the two. The last state is one
// process-wide value so that a new preview sink carries on from the old one.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

class PixelBuffer;

enum class PictureContent : int { Unknown = 0, Black = 1, Content = 2 };

// Unknown for a picture that cannot be sampled (null, not v210, too small).
PictureContent classifyV210Picture(const PixelBuffer* picture);
// The same for v210 rows in memory of `rowBytes` each: the device sinks' frames.
PictureContent classifyV210Rows(const uint8_t* pixels, size_t rowBytes, int32_t height);

// "BLACK", "CONTENT", or "start" for Unknown (nothing seen yet), as the wire logs name them.
const char* pictureContentName(PictureContent content);

// Records the programme's state and logs "[WIRE-PREVIEW] old -> new" when it changes.
// Unknown leaves the state alone.
void notePreviewContent(PictureContent content);

// The recorded state; the start is Unknown.
PictureContent previewContent();

}  // namespace orvelo::engine
