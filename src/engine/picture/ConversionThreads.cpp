#include "engine/picture/ConversionThreads.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>

namespace orvelo::engine {

namespace {

// The cores this process may run on, as FFmpeg counts them for its own threads.
int coreCount() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(1, CPU_COUNT(&cores));
}

}  // namespace

// A frame thread stands idle from finishing its picture until the reader has converted
// the one before and sent it the next packet, so fewer threads than cores leave cores
// unused: a UHD ProRes HQ picture takes about a tenth of a second on one core, and 50 of
// them a second need nearly all 8 cores of a playout machine. More threads than cores only
// make the pictures, which come out in order, wait on threads the cores cannot run. Each
// thread holds a picture of its own, hence FFmpeg's own cap on its automatic count.
int decoderFrameThreadCount() {
    constexpr int kMostFrameThreads = 16;
    return std::min(coreCount(), kMostFrameThreads);
}

int conversionThreadCount(int width, int height) {
    constexpr int64_t kSmallestSharedPicture = 1280 * 720;
    if (int64_t(width) * height < kSmallestSharedPicture) return 1;
    return std::clamp(coreCount() / 2, 1, 4);
}

}  // namespace orvelo::engine
