#pragma once

// Stored linear PCM as a track holds it, and its conversion to the engine's sample
// format: signed 32-bit integers, full scale 2^31, with narrower samples left-justified.
// A 48 kHz interleaved PCM track in a layout converted here is read as stored (pass-
// through) instead of through a decoder.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvelo::engine {

struct PcmFormat {
    bool linearPcm = false;
    double sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerChannel = 0;
    bool isFloat = false;
    bool bigEndian = false;
    bool interleaved = true;
    int32_t bytesPerFrame = 0;
};

// True for interleaved linear PCM at exactly 48 kHz with `channels` channels, as 32-bit
// float or 16-, 24- or 32-bit signed integers packed without padding; either byte order.
bool passthroughSupported(const PcmFormat* format, int32_t channels);

// Appends one int32 per sample of the whole frames in `data`. Float is scaled by 2^31,
// clamped and rounded to nearest (ties to even); 16- and 24-bit samples land in the top
// bits; other integer widths are taken as 32-bit words.
void convertPCMChunkToS32(const PcmFormat& format, const uint8_t* data, size_t length, std::vector<int32_t>& out);

}  // namespace orvelo::engine
