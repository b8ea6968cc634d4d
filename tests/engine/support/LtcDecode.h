#pragma once

// Reads back LTC written as audio, with libltc's decoder: an independent reading of what
// a chase recorder would lock to.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvelo::engine::test {

struct DecodedLtcFrame {
    // The sample at which libltc places the start of the frame.
    int64_t startSample = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
};

// One channel of a programme audio signal, gathered frame after frame.
class LtcChannelTap {
public:
    explicit LtcChannelTap(int channel) : channel_(channel) {}
    // Appends the channel's samples of one interleaved 16-channel int32 block; returns
    // the sample at which the block starts.
    int64_t append(const uint8_t* block, size_t bytes);
    // The LTC frames libltc finds in what was appended; `samplesPerFrame` is its first guess.
    std::vector<DecodedLtcFrame> decode(double samplesPerFrame) const;
    const std::vector<float>& samples() const { return samples_; }

private:
    int channel_;
    std::vector<float> samples_;
};

}  // namespace orvelo::engine::test
