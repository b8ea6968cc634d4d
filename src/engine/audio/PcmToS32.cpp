/*
 * Tells whether a PCM format meets the pass-through conditions, and turns raw PCM bytes into int32
 * samples. The conversion appends to the caller's vector, takes the sample width from the frame
 * size and builds each sample byte by byte, so neither the data's alignment nor the host's byte
 * order matters. It does not run the format check itself.
 */
#include "engine/audio/PcmToS32.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orvelo::engine {

namespace {

constexpr double kPassThroughRate = 48000.0;
// The largest single-precision value below 2^31: at and above it a float sample is full scale.
constexpr float kLargestBelowFullScale = 2147483520.0F;
constexpr float kFullScale = 2147483648.0F;

// Takes the most significant byte first: little-endian 56 34 12 gives 0x123456. Unused high bits
// stay 0, with no sign extension.
uint32_t readWord(const uint8_t* bytes, int32_t width, bool bigEndian) {
    uint32_t word = 0;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t byte = bytes[bigEndian ? i : width - 1 - i];
        word = (word << 8) | byte;
    }
    return word;
}

int32_t floatToS32(float value) {
    const float scaled = value * kFullScale;
    // Checked before the cast, since 1.0 scales to 2147483648, one more than an int32 can hold.
    if (scaled >= kLargestBelowFullScale) return std::numeric_limits<int32_t>::max();
    if (scaled <= -kFullScale) return std::numeric_limits<int32_t>::min();
    return int32_t(std::nearbyint(scaled));
}

}  // namespace

bool passthroughSupported(const PcmFormat* format, int32_t channels) {
    if (format == nullptr || !format->linearPcm || format->sampleRate != kPassThroughRate ||
        format->channels != channels || !format->interleaved)
        return false;
    const int32_t bits = format->bitsPerChannel;
    const bool sampleKind = format->isFloat ? bits == 32 : (bits == 16 || bits == 24 || bits == 32);
    // Refuses padded samples: stereo 24-bit must take 6 bytes a frame, not 8.
    return sampleKind && format->bytesPerFrame == channels * bits / 8;
}

void convertPCMChunkToS32(const PcmFormat& format, const uint8_t* data, size_t length, std::vector<int32_t>& out) {
    if (format.bytesPerFrame <= 0 || format.channels <= 0 || data == nullptr) return;
    // Bytes after the last whole frame are left out: 1030 bytes at 4 a frame give 257 frames.
    const size_t frames = length / size_t(format.bytesPerFrame);
    const size_t samples = frames * size_t(format.channels);
    const int32_t width = format.bytesPerFrame / format.channels;
    const size_t start = out.size();
    out.resize(start + samples);
    int32_t* to = out.data() + start;
    for (size_t i = 0; i < samples; ++i, data += width) {
        // For 2- and 3-byte samples the shift also settles the sign: 16-bit 0x8000 becomes
        // 0x80000000, the lowest int32.
        if (format.isFloat && width == 4) {
            to[i] = floatToS32(std::bit_cast<float>(readWord(data, 4, format.bigEndian)));
        } else if (width == 2 || width == 3) {
            // Left-justified: the sample in the top bits, zeros below.
            to[i] = int32_t(readWord(data, width, format.bigEndian) << (32 - 8 * width));
        } else {
            to[i] = int32_t(readWord(data, std::min(width, 4), format.bigEndian));
        }
    }
}

}  // namespace orvelo::engine
