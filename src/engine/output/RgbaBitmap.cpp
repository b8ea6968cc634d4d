/*
 * Fills a caller's bitmap with one colour, row by row, touching only the pixels within its width,
 * so padding between rows stays as it was.
 */
#include "engine/output/RgbaBitmap.h"

namespace orvelo::engine {

void fillOpaque(const RgbaBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue) {
    for (int32_t y = 0; y < bitmap.height; ++y) {
        uint8_t* pixel = bitmap.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = 255;
        }
    }
}

}  // namespace orvelo::engine
