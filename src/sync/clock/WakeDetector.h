#pragma once

// Notices a suspend from two clocks: the boot-time clock counts through a suspend, the
// monotonic clock does not, so their steps between two readings part by the time asleep.

#include <cstdint>
#include <optional>

namespace orvelo {

class WakeDetector {
public:
    // A larger gap between the clocks' steps is a suspend, not scheduling noise.
    static constexpr std::int64_t kLargestGapNs = 1'000'000'000;

    // True when, since the previous reading, the boot-time clock moved more than
    // kLargestGapNs further than the monotonic clock (or less, should one ever step back).
    // The first reading only sets the baseline.
    bool woke(std::int64_t bootNs, std::int64_t monotonicNs);
    void reset() { last_.reset(); }

private:
    struct Reading {
        std::int64_t bootNs;
        std::int64_t monotonicNs;
    };
    std::optional<Reading> last_;
};

}  // namespace orvelo
