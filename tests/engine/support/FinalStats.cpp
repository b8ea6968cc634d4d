/*
 * Goes through the lines tagged [BUFFER-MONITOR] and overwrites the result at each match, so the
 * last one wins. A line counts only when both FPS and Dropped parse.
 */
#include "FinalStats.h"

#include <cstdio>
#include <string>

namespace orvelo::engine::test {

int64_t finalStatsDropped(const log::Recorder& recorder) {
    int64_t dropped = -1;
    for (const std::string& line : recorder.linesTagged("[BUFFER-MONITOR]")) {
        const size_t at = line.find("Final stats:");
        double fps = 0;
        long long count = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "Final stats: FPS=%lf, Dropped=%lld", &fps, &count) == 2)
            dropped = count;
    }
    return dropped;
}

}  // namespace orvelo::engine::test
