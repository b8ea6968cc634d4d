/*
 * Formats the operator's refusal text for one file; the same largest side is passed twice, so the
 * limit reads as a square whatever the picture's own shape.
 */
#include "engine/media/OversizedPictureText.h"

#include "engine/media/MediaProbe.h"
#include "log/Log.h"

namespace orvelo::engine {

std::string oversizedPictureText(const std::string& path, PictureSize size) {
    return log::format(
        "%s is too large to play: its pictures are %u \u00d7 %u pixels, and ORVELO decodes pictures of up to about "
        "%d \u00d7 %d. Transcode it to the output's size and add the smaller copy.",
        quotedFileName(path).c_str(), size.width, size.height, kLargestDecodableSide, kLargestDecodableSide);
}

}  // namespace orvelo::engine
