#pragma once

// Confines the process's threads (and those it starts) to its first `cores` cores while
// it lives, so that the engine and FFmpeg size their thread counts to them alike.

#include <sched.h>

namespace orvelo::engine::bench {

class CoreLimit {
public:
    // 0 or less: no limit.
    explicit CoreLimit(int cores);
    ~CoreLimit();
    CoreLimit(const CoreLimit&) = delete;
    CoreLimit& operator=(const CoreLimit&) = delete;

private:
    cpu_set_t previous_{};
    bool limited_ = false;
};

}  // namespace orvelo::engine::bench
