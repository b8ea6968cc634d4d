#pragma once

// How a decoded still is turned to stand upright, the way photo viewers honour the EXIF
// orientation a camera records: a mirror, a quarter or half turn, or a turn and a mirror.

#include <cstddef>
#include <cstdint>

struct AVFrame;

namespace orvelo::engine {

// Where each shown pixel comes from in the stored picture: shown (x, y) reads stored
// (x, y), or (y, x) when `transposed`; then x is counted from the stored right edge when
// `mirroredAcross`, y from the stored bottom when `mirroredDown`.
struct ImageOrientation {
    bool transposed = false;
    bool mirroredAcross = false;
    bool mirroredDown = false;

    bool isUpright() const { return !transposed && !mirroredAcross && !mirroredDown; }
};

// The orientation FFmpeg's decoder reported for `frame`: its display matrix when it gave
// one, else its EXIF "Orientation" entry. Upright without either, or for a value the EXIF
// tag does not define (only 1 to 8 are).
ImageOrientation orientationOf(const AVFrame& frame);

// Copies a stored picture of 4-byte pixels, `width` × `height`, into `target` as shown:
// `height` × `width` when transposed.
void copyOriented(const uint8_t* source, size_t sourceBytesPerRow, int32_t width, int32_t height, uint8_t* target,
                  size_t targetBytesPerRow, ImageOrientation orientation);

}  // namespace orvelo::engine
