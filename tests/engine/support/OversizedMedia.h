#pragma once

// Small files made by ffmpeg whose headers are rewritten to claim a picture size far beyond
// what any decoder holds: a y4m movie (its header is text), an AVI movie (its main and
// stream headers rewritten) and a PNG (its IHDR rewritten with a mended checksum). A few
// hundred bytes to a few kilobytes each, whatever size they claim.

#include <string>

namespace orvelo::engine::test {

// A one-frame y4m movie in the scratch folder whose header claims `width` × `height`.
std::string y4mClaiming(unsigned width, unsigned height);

// A one-frame AVI movie in the scratch folder whose headers claim `width` × `height`.
std::string aviClaiming(unsigned width, unsigned height);

// A one-picture PNG in the scratch folder whose header claims `width` × `height`.
std::string pngClaiming(unsigned width, unsigned height);

}  // namespace orvelo::engine::test
