#pragma once

// Four-character codes name pixel formats the way the output devices and the clip
// readers do: the first character is the most significant byte.

#include <cstdint>

namespace orvelo::engine {

constexpr uint32_t fourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// 10-bit 4:2:2 Y'CbCr, six pixels in four 32-bit little-endian words.
constexpr uint32_t kPixelFormatV210 = fourCC("v210");
// 32-bit B, G, R, A bytes.
constexpr uint32_t kPixelFormatBGRA = fourCC("BGRA");
// 8-bit 4:2:2 Y'CbCr as Cb Y0 Cr Y1 bytes.
constexpr uint32_t kPixelFormat2vuy = fourCC("2vuy");
// 10-bit RGB packed in 32-bit little-endian words.
constexpr uint32_t kPixelFormatL10r = fourCC("l10r");
// 16-bit R, G, B, A little-endian.
constexpr uint32_t kPixelFormatL64r = fourCC("l64r");

}  // namespace orvelo::engine
