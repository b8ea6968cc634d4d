/*
 * Generates interleaved audio whose values identify frame and lane, for up to 16 lanes, repeating
 * after 500000 frames. Frame 1, lane 0 gives 17 << 8 = 4352; the added 1 keeps every such sample
 * distinct from silence.
 */
#include "MonitorSignal.h"

#include <cstddef>

namespace orvelo::engine::test {

// Below 2^24 before the shift, so that float holds it exactly.
int32_t monitorSample(int64_t frame, int lane) { return int32_t(((frame % 500000) * 16 + lane + 1) << 8); }

// Dividing by a power of two changes only the exponent, so the float stays exact.
float monitorLevel(int64_t frame, int lane) { return float(double(monitorSample(frame, lane)) / 2147483648.0); }

std::vector<int32_t> monitorBlock(int64_t firstFrame, int64_t frames, int lanes) {
    std::vector<int32_t> block(size_t(frames) * size_t(lanes));
    for (int64_t frame = 0; frame < frames; ++frame)
        for (int lane = 0; lane < lanes; ++lane)
            block[size_t(frame * lanes + lane)] = monitorSample(firstFrame + frame, lane);
    return block;
}

}  // namespace orvelo::engine::test
