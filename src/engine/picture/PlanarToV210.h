#pragma once

// Packs planar 10-bit 4:2:2 rows into v210 the way libavcodec's v210 encoder does, but
// straight into the caller's row: samples clipped to 4…1019, six pixels in four words,
// a row that ends inside a group keeps the encoder's partial words, and the rest of the
// row up to its length is zero. An odd width (which the encoder refuses) packs like the
// next even width with its last pixel repeated.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

// `luma` holds `width` samples and `cb`, `cr` (width + 1) / 2 each; `rowBytes` is the
// v210 row's length, at least the width's whole six-pixel groups.
void packPlanarRowToV210(const uint16_t* luma, const uint16_t* cb, const uint16_t* cr, int32_t width, uint8_t* row,
                         size_t rowBytes);

}  // namespace orvelo::engine
