#pragma once

// A test signal for the monitor: every sample names its frame and lane, and survives the
// monitor's conversion to float exactly.

#include <cstdint>
#include <vector>

namespace orvelo::engine::test {

int32_t monitorSample(int64_t frame, int lane);
// monitorSample as the monitor's float output carries it (× 2^-31).
float monitorLevel(int64_t frame, int lane);
// `frames` frames from `firstFrame`, `lanes` interleaved.
std::vector<int32_t> monitorBlock(int64_t firstFrame, int64_t frames, int lanes);

}  // namespace orvelo::engine::test
