/*
 * Cuts engine audio blocks down to a device's channel count; the output buffer is sized with
 * repackedAudioBytes before repackAudioChannels fills it.
 */
#include "engine/output/AudioChannelRepack.h"

#include <cstring>

#include "engine/output/IVideoOutputSink.h"

namespace orvelo::engine {

size_t repackedAudioBytes(size_t engineBytes, int channels) {
    // Dividing first drops a partial sample frame: 130 bytes at 8 channels give 2 × 8 × 4 = 64.
    return engineBytes / kSinkAudioBytesPerSampleFrame * size_t(channels) * sizeof(int32_t);
}

size_t repackAudioChannels(const uint8_t* engineBlock, size_t bytes, int channels, uint8_t* out) {
    const size_t sampleFrames = bytes / kSinkAudioBytesPerSampleFrame;
    const size_t outFrameBytes = size_t(channels) * sizeof(int32_t);
    // `channels` must not exceed 16, or each copy reads into the next sample frame.
    for (size_t frame = 0; frame < sampleFrames; ++frame)
        std::memcpy(out + frame * outFrameBytes, engineBlock + frame * kSinkAudioBytesPerSampleFrame, outFrameBytes);
    return sampleFrames * outFrameBytes;
}

}  // namespace orvelo::engine
