/*
 * Narrows the CPU affinity mask on construction and restores the saved one on destruction.
 */
#include "CoreLimit.h"

namespace orvelo::engine::bench {

CoreLimit::CoreLimit(int cores) {
    if (cores <= 0 || sched_getaffinity(0, sizeof previous_, &previous_) != 0) return;
    cpu_set_t limit;
    CPU_ZERO(&limit);
    // Only cores already allowed count: from a mask of 2, 3 and 5, a limit of 2 keeps 2 and 3.
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < cores; ++core) {
        if (!CPU_ISSET(core, &previous_)) continue;
        CPU_SET(core, &limit);
        ++taken;
    }
    limited_ = sched_setaffinity(0, sizeof limit, &limit) == 0;
}

CoreLimit::~CoreLimit() {
    if (limited_) sched_setaffinity(0, sizeof previous_, &previous_);
}

}  // namespace orvelo::engine::bench
