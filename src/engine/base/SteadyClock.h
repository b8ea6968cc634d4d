#pragma once

// The steady clock the preview sink paces on, behind an interface so that pacing can
// be checked against a clock that a test moves by hand.

#include <chrono>
#include <cstdint>

namespace orvelo::engine {

class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    virtual int64_t nowNs() const = 0;
    virtual void sleepForNs(int64_t durationNs) = 0;
};

// The process's monotonic steady clock.
SteadyClock& systemSteadyClock();

// The steady clock's reading in nanoseconds, for measurements no test moves by hand.
inline int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace orvelo::engine
