#pragma once

// What a run's closing "Final stats" line said, read from the log lines a test recorded.

#include <cstdint>

#include "log/Log.h"

namespace orvelo::engine::test {

// The drops of the last "Final stats" line; -1 without one.
int64_t finalStatsDropped(const log::Recorder& recorder);

}  // namespace orvelo::engine::test
