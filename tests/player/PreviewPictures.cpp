/*
 * Builds the pictures the preview tests feed in, either filled with one colour or copied out of a
 * raw video file. The flat makers create a pixel buffer, then write it line by line through row(),
 * since a row may be longer in memory than its visible pixels. The file reader does the same for
 * each frame and converts between the row length of the file and that of the buffer.
 */
#include "PreviewPictures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "player/EnginePicture.h"

namespace orvelo::test {

EnginePicture flatV210(int32_t width, int32_t height, YCbCr10 c, YCbCrMatrix matrix) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(kPixelFormatV210, width, height));
    // One v210 group: six pixels in four little-endian words, three 10-bit components in each.
    // Nothing is masked, so a component above 1023 would spill into its neighbour.
    const uint32_t words[4] = {c.cb | c.y << 10 | c.cr << 20, c.y | c.cb << 10 | c.y << 20,
                               c.cr | c.y << 10 | c.cb << 20, c.y | c.cr << 10 | c.y << 20};
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* row = picture.row(line);
        // Bounded by the row's length in bytes, not by the width, so a last partial group is
        // written whole: 64 pixels are ten groups and four pixels of an eleventh.
        for (size_t offset = 0; offset + sizeof words <= picture.bytesPerRow(); offset += sizeof words) {
            std::memcpy(row + offset, words, sizeof words);
        }
    }
    PictureAttachments attachments;
    attachments.yCbCrMatrix = matrix;
    picture.setAttachments(attachments);
    return picture;
}

EnginePicture flatBgra(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(kPixelFormatBGRA, width, height));
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* row = picture.row(line);
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x] = blue;
            row[4 * x + 1] = green;
            row[4 * x + 2] = red;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

EnginePicture flat2vuy(int32_t width, int32_t height, uint8_t y, uint8_t cb, uint8_t cr) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(kPixelFormat2vuy, width, height));
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* row = picture.row(line);
        // Two neighbouring pixels share one Cb and Cr, so the width should be even; an odd last
        // pixel is left unwritten.
        for (int32_t pair = 0; pair < width / 2; ++pair) {
            const uint8_t bytes[4] = {cb, y, cr, y};
            std::memcpy(row + 4 * pair, bytes, sizeof bytes);
        }
    }
    return picture;
}

std::vector<EnginePicture> picturesFromRawFile(const std::string& path, uint32_t pixelFormat, int32_t width,
                                               int32_t height, size_t fileBytesPerRow) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must be above zero, since the loop below advances by it.
    const size_t frameBytes = fileBytesPerRow * size_t(height);
    std::vector<EnginePicture> pictures;
    // A file that can't be opened reads as no bytes and gives an empty list, and an incomplete
    // frame at the end is left out.
    for (size_t start = 0; start + frameBytes <= bytes.size(); start += frameBytes) {
        EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(pixelFormat, width, height));
        // The shorter row length limits the copy, so neither side is overrun when their padding
        // differs.
        const size_t copied = std::min(fileBytesPerRow, picture.bytesPerRow());
        for (int32_t line = 0; line < height; ++line) {
            std::memcpy(picture.row(line), bytes.data() + start + fileBytesPerRow * size_t(line), copied);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace orvelo::test
