#pragma once

// The engine hands a device 16 channels of 32-bit samples with every frame; a device
// whose audio is set up for fewer channels (an AJA card at the 2K-wide HD rasters takes
// 8) must be given blocks of its own channel count, or it reads the extra channels as
// further sample frames and the sound runs at the wrong length.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

// Copies the first `channels` channels of each whole sample frame of an engine block
// (16 channels, 64 bytes a sample frame) into `out`, which holds at least
// repackedAudioBytes(bytes, channels). Returns the bytes written.
size_t repackAudioChannels(const uint8_t* engineBlock, size_t bytes, int channels, uint8_t* out);
size_t repackedAudioBytes(size_t engineBytes, int channels);

}  // namespace orvelo::engine
