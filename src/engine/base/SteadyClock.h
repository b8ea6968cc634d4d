#pragma once

// The steady clock the preview sink paces on, behind an interface so that pacing can
// be checked against a clock that a test moves by hand.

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

}  // namespace orvelo::engine
