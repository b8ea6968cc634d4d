#pragma once

// One v210 row to and from 10-bit samples: Y per pixel, Cb and Cr per pair of pixels.
// A row is packed in six-pixel groups of four little-endian words:
// Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5.

#include <cstdint>

namespace orvelo::engine {

// A row's samples. Each array holds whole groups: six luma and three of each chroma per
// group, (width + 5) / 6 groups.
struct V210RowSamples {
    uint16_t* luma;
    uint16_t* cb;
    uint16_t* cr;
};

// Packs `width` pixels into the row's groups; the last group's pixels beyond the width
// repeat the last sample (written into `samples` too). Words after the last group are
// never written.
void packV210Row(const V210RowSamples& samples, int32_t width, uint32_t* words);

// Unpacks every sample of the groups covering `width` pixels, those beyond the width
// included.
void unpackV210Row(const uint32_t* words, int32_t width, const V210RowSamples& samples);

}  // namespace orvelo::engine
