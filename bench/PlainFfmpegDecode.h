#pragma once

// The yardstick for the engine's decode path: FFmpeg alone, decoding a file's video,
// converting it with swscale to 10-bit 4:2:2 (skipped when the decoder already gives
// that) and packing it with the v210 encoder, with FFmpeg's own choice of decoder threads.

#include <cstdint>
#include <string>

namespace orvelo::engine::bench {

// Decodes every picture; returns how many, or -1 on failure.
int64_t decodeAllPlain(const std::string& path);

// Opens the file, seeks to `frame` at `fps` and decodes the first picture of it. Returns the
// seconds from the open to that picture, or a negative value where it was not found. The clock
// stops at the picture, as the engine's parked load's does: closing the decoder (joining its
// frame threads) is left out of both.
double secondsToOneFramePlain(const std::string& path, int64_t frame, double fps);

}  // namespace orvelo::engine::bench
