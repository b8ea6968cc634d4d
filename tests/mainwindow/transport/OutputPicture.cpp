#include "OutputPicture.h"

#include <cstdint>
#include <cstring>

#include "engine/player_api.h"
#include "player/VideoPlayer.h"

namespace orvelo::test {
namespace {

// Legal black: luma 64 and chroma 512 in 10 bits, 16 and 128 in 8 bits; a little slack for scaling.
bool isBlackLuma10(std::uint32_t value) { return value <= 72; }
bool isNeutralChroma10(std::uint32_t value) { return value >= 496 && value <= 528; }

bool v210IsBlack(const std::uint8_t* base, int width, int height, std::size_t stride) {
    const int wordsPerRow = width / 6 * 4;  // whole groups of six pixels; the padding is left out
    for (int y = 0; y < height; ++y) {
        const auto* row = base + std::size_t(y) * stride;
        for (int w = 0; w < wordsPerRow; ++w) {
            std::uint32_t word = 0;
            std::memcpy(&word, row + std::size_t(w) * 4, 4);
            // Cb Y Cr / Y Cb Y / Cr Y Cb / Y Cr Y: the position in the group says which is luma.
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t value = (word >> (10 * c)) & 0x3ff;
                const int index = w * 3 + c;
                const bool luma = index % 2 == 1;
                if (luma ? !isBlackLuma10(value) : !isNeutralChroma10(value)) return false;
            }
        }
    }
    return true;
}

bool bgraIsBlack(const std::uint8_t* base, int width, int height, std::size_t stride) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                if (base[std::size_t(y) * stride + std::size_t(x) * 4 + c] > 20) return false;
    return true;
}

}  // namespace

bool outputIsBlack(VideoPlayer& player) {
    orvelo_pixel_buffer* picture = player_get_current_frame(player.playerRef());
    if (!picture) return false;
    const int width = pixel_buffer_get_width(picture);
    const int height = pixel_buffer_get_height(picture);
    const std::size_t stride = pixel_buffer_get_bytes_per_row(picture);
    const std::uint8_t* base = pixel_buffer_get_base_address(picture);
    bool black = false;
    switch (pixel_buffer_get_pixel_format(picture)) {
    case PIXEL_FORMAT_V210: black = v210IsBlack(base, width, height, stride); break;
    case PIXEL_FORMAT_BGRA: black = bgraIsBlack(base, width, height, stride); break;
    default: break;
    }
    pixel_buffer_release(picture);
    return black;
}

}  // namespace orvelo::test
