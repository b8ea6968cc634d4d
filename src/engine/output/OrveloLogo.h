#pragma once

// The idle branding every device sink shows for the text idle kind: the logo centred on
// a near-black ground.

#include <cstdint>
#include <vector>

#include "engine/output/RgbaBitmap.h"

namespace orvelo::engine {

// A decoded picture: R, G, B, A bytes with straight alpha, rows packed.
struct RgbaPicture {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return width < 1 || height < 1; }
};

// The logo asset, decoded on first use; empty when it cannot be decoded.
const RgbaPicture& orveloLogo();

// Fills the bitmap with RGB (13, 14, 16) and draws the logo over it, centred, 0.38 of
// the bitmap's width wide at its own aspect. Without the asset it logs that and draws
// nothing, leaving the bitmap as it was (black on an idle canvas).
void drawOrveloLogoCentered(const RgbaBitmap& bitmap);
// As drawOrveloLogoCentered, with `logo` standing for the asset.
void drawLogoCentered(const RgbaBitmap& bitmap, const RgbaPicture& logo);

}  // namespace orvelo::engine
