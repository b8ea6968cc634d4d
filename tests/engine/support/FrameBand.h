#pragma once

// The frame-number band of the test clips: the top of every picture holds
// kFrameBandBits cells across, most significant bit on the left, light for 1 and dark
// for 0. Cells are wide and tall enough to survive lossy codecs and scaling.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {
class PixelBuffer;
}

namespace orvelo::engine::test {

inline constexpr int kFrameBandBits = 16;
inline constexpr double kFrameBandHeightFraction = 2.0 / 15.0;  // 24 of 180 rows

// The frame number the picture carries; -1 when a cell is neither clearly light nor
// dark (no band, or a picture that is not one of the test clips' frames).
// Formats: 'v210', 'BGRA' and '2vuy'.
int64_t readFrameBand(const uint8_t* data, uint32_t pixelFormat, int width, int height, size_t bytesPerRow);
int64_t readFrameBand(const PixelBuffer& picture);
// readFrameBand of v210 bytes, in the form a simulated card reads frame numbers with.
int64_t readV210FrameBand(const uint8_t* v210, int width, int height, size_t bytesPerRow);

}  // namespace orvelo::engine::test
