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

// Two cores stay free where there are more than four; a small machine still decodes on two.
int decoderFrameThreadCount() {
    const int cores = coreCount();
    return std::min(cores, std::max(2, cores - 2));
}

int conversionThreadCount(int width, int height) {
    constexpr int64_t kSmallestSharedPicture = 1280 * 720;
    if (int64_t(width) * height < kSmallestSharedPicture) return 1;
    return std::clamp(coreCount() / 2, 1, 4);
}

}  // namespace orvelo::engine
