#pragma once

// The application's logo, "OrveloLogo": the PNG file assets/OrveloLogo.png, built into
// the program (cmake/EmbedAsset.cmake) so that no install step can lose it.

#include <cstddef>

namespace orvelo::engine {

extern const unsigned char kOrveloLogoPng[];
extern const size_t kOrveloLogoPngSize;

}  // namespace orvelo::engine
