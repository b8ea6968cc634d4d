#pragma once

// The clock channel's published values, decided on its thread and handed to the main thread
// whole.

#include <cstdint>

namespace orvelo {

struct ClockReadings {
    std::int64_t offsetNs = 0;  // applied offset (Primary minus local), truncated toward zero
    std::int64_t rttNs = 0;     // round trip of the last folded burst's best echo
    double skewPPM = 0;         // drift rate of the offset; only shown, nothing corrects with it
    bool healthy = false;       // the offset may be used for deadlines
    int sampleCount = 0;

    bool operator==(const ClockReadings&) const = default;
};

}  // namespace orvelo
