#pragma once

// A plain 8-bit RGBA bitmap (bytes R, G, B, A, premultiplied), held by its caller: the
// canvas the device sinks draw their idle pictures on before packing them to v210.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

struct RgbaBitmap {
    uint8_t* pixels = nullptr;
    size_t bytesPerRow = 0;
    int32_t width = 0;
    int32_t height = 0;

    uint8_t* row(int32_t y) const { return pixels + size_t(y) * bytesPerRow; }
};

// Every pixel opaque, of the given colour.
void fillOpaque(const RgbaBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace orvelo::engine
