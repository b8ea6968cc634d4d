#pragma once

// Pictures for the preview tests: flat colours in each format, and frames read from
// raw files that ffmpeg wrote.

#include <cstdint>
#include <string>
#include <vector>

#include "player/EnginePicture.h"

namespace orvelo::test {

struct YCbCr10 {
    uint32_t y;
    uint32_t cb;
    uint32_t cr;
};

EnginePicture flatV210(int32_t width, int32_t height, YCbCr10 colour, YCbCrMatrix matrix = YCbCrMatrix::Unknown);
// Every pixel the same B, G, R, A bytes.
EnginePicture flatBgra(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue);
// 8-bit 4:2:2 in Cb Y Cr Y byte order.
EnginePicture flat2vuy(int32_t width, int32_t height, uint8_t y, uint8_t cb, uint8_t cr);

// Every whole picture of a raw file of frames one after another, whose rows are
// `fileBytesPerRow` long.
std::vector<EnginePicture> picturesFromRawFile(const std::string& path, uint32_t pixelFormat, int32_t width,
                                               int32_t height, size_t fileBytesPerRow);

}  // namespace orvelo::test
