#include "engine/picture/ImageOrientation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/frame.h>
}

namespace orvelo::engine {

namespace {

// The EXIF orientation values 1 to 8, in order.
constexpr ImageOrientation kExifOrientations[8] = {
    {false, false, false},  // 1: as stored
    {false, true, false},   // 2: mirrored left to right
    {false, true, true},    // 3: half turn
    {false, false, true},   // 4: mirrored top to bottom
    {true, false, false},   // 5: mirrored along the leading diagonal
    {true, false, true},    // 6: quarter turn clockwise
    {true, true, true},     // 7: mirrored along the other diagonal
    {true, true, false},    // 8: quarter turn anticlockwise
};

ImageOrientation fromExifValue(long value) {
    if (value < 1 || value > 8) return {};
    return kExifOrientations[value - 1];
}

// FFmpeg's reading of a display matrix as an EXIF value: the anticlockwise turn in
// quarters, and whether the matrix mirrors (a negative determinant).
ImageOrientation fromDisplayMatrix(const int32_t* matrix) {
    const double degrees = av_display_rotation_get(matrix);
    if (!std::isfinite(degrees)) return {};
    const long quarters = ((std::lround(degrees / 90.0) % 4) + 4) % 4;
    const bool mirrored = int64_t(matrix[0]) * matrix[4] - int64_t(matrix[1]) * matrix[3] < 0;
    constexpr long kUnmirrored[4] = {1, 8, 3, 6};
    constexpr long kMirrored[4] = {4, 7, 2, 5};
    return fromExifValue(mirrored ? kMirrored[quarters] : kUnmirrored[quarters]);
}

// The decoders print the tag's number padded ("    6"); anything else is no orientation.
ImageOrientation fromExifEntry(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return {};
    return fromExifValue(value);
}

}  // namespace

ImageOrientation orientationOf(const AVFrame& frame) {
    if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_DISPLAYMATRIX);
        side != nullptr && side->size >= 9 * sizeof(int32_t))
        return fromDisplayMatrix(reinterpret_cast<const int32_t*>(side->data));
    if (const AVDictionaryEntry* entry = av_dict_get(frame.metadata, "Orientation", nullptr, AV_DICT_MATCH_CASE))
        return fromExifEntry(entry->value);
    return {};
}

void copyOriented(const uint8_t* source, size_t sourceBytesPerRow, int32_t width, int32_t height, uint8_t* target,
                  size_t targetBytesPerRow, ImageOrientation orientation) {
    const int32_t shownWidth = orientation.transposed ? height : width;
    const int32_t shownHeight = orientation.transposed ? width : height;
    for (int32_t y = 0; y < shownHeight; ++y) {
        uint8_t* pixel = target + targetBytesPerRow * size_t(y);
        for (int32_t x = 0; x < shownWidth; ++x, pixel += 4) {
            int32_t storedX = orientation.transposed ? y : x;
            int32_t storedY = orientation.transposed ? x : y;
            if (orientation.mirroredAcross) storedX = width - 1 - storedX;
            if (orientation.mirroredDown) storedY = height - 1 - storedY;
            std::memcpy(pixel, source + sourceBytesPerRow * size_t(storedY) + size_t(storedX) * 4, 4);
        }
    }
}

}  // namespace orvelo::engine
