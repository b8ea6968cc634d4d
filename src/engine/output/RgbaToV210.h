#pragma once

// Packs an 8-bit RGBA bitmap (bytes R, G, B, A; alpha ignored) into v210 rows for a
// device's idle picture: BT.709 limited range, 4:2:2 with each pair's colour averaged,
// in the integer arithmetic the device sinks share, so that every sink shows the same
// codes. Rendered once per change of picture, never per frame.

#include <cstdint>

namespace orvelo::engine {

// `rgba` holds `width` × `height` pixels, rows packed back to back; row n goes to
// out + n × outRowBytes, which must hold ((width + 5) / 6) × 16 bytes. Past a row's
// last pixel the last pixel and its pair's colour repeat, filling the final group of
// six (an odd width's last pair is that pixel twice).
void packRGBAToV210(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out, uint32_t outRowBytes);

}  // namespace orvelo::engine
