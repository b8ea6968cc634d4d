/*
 * Derives both counts from the core count, raised to one because hardware_concurrency may report
 * 0.
 */
#include "engine/ConversionThreads.h"

#include <algorithm>
#include <thread>

namespace orvelo::engine {

namespace {

int coreCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

}  // namespace

int decoderFrameThreadCount() { return std::max(1, coreCount() - 2); }

// Half the cores within 1 to 4: 6 cores give 3, 16 give 4.
int conversionThreadCount() { return std::clamp(coreCount() / 2, 1, 4); }

}  // namespace orvelo::engine
