/*
 * Collects one channel of interleaved 32-bit audio as floats and hands the whole recording to
 * libltc. Blocks must be appended in playing order, because positions are counted from the first
 * sample appended. Decoding starts a fresh decoder on every call and leaves the samples as they
 * are, so it can be repeated.
 */
#include "LtcDecode.h"

#include <ltc.h>

#include <cstring>

namespace orvelo::engine::test {

namespace {
constexpr size_t kChannels = 16;
constexpr double kFullScale = 2147483648.0;
}  // namespace

int64_t LtcChannelTap::append(const uint8_t* block, size_t bytes) {
    const auto start = int64_t(samples_.size());
    // One sample frame is 16 × 4 = 64 bytes; a trailing partial frame is ignored.
    const size_t sampleFrames = bytes / (kChannels * sizeof(int32_t));
    for (size_t i = 0; i < sampleFrames; ++i) {
        int32_t value = 0;
        // memcpy reads the sample without requiring the byte block to be aligned for int32_t.
        std::memcpy(&value, block + (i * kChannels + size_t(channel_)) * sizeof(int32_t), sizeof value);
        samples_.push_back(float(value / kFullScale));
    }
    return start;
}

std::vector<DecodedLtcFrame> LtcChannelTap::decode(double samplesPerFrame) const {
    LTCDecoder* decoder = ltc_decoder_create(int(samplesPerFrame), 64);
    std::vector<DecodedLtcFrame> decoded;
    std::vector<float> chunk;
    constexpr size_t kChunk = 1024;
    for (size_t offset = 0; offset < samples_.size(); offset += kChunk) {
        chunk.assign(samples_.begin() + ptrdiff_t(offset),
                     samples_.begin() + ptrdiff_t(std::min(offset + kChunk, samples_.size())));
        // The running offset makes off_start an index into samples_ rather than into the chunk.
        ltc_decoder_write_float(decoder, chunk.data(), chunk.size(), ltc_off_t(offset));
        LTCFrameExt frame;
        // Finished frames are drained after each chunk, so they do not pile up in the decoder's
        // queue of 64.
        while (ltc_decoder_read(decoder, &frame) > 0) {
            SMPTETimecode timecode;
            ltc_frame_to_time(&timecode, &frame.ltc, 0);
            decoded.push_back(
                {frame.off_start, timecode.hours, timecode.mins, timecode.secs, timecode.frame, frame.ltc.dfbit != 0});
        }
    }
    ltc_decoder_free(decoder);
    return decoded;
}

}  // namespace orvelo::engine::test
