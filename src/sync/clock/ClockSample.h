#pragma once

// One echo turned into a candidate offset, NTP-style, and the best candidate of a burst.

#include <cstdint>
#include <optional>

namespace orvelo {

struct ClockSample {
    std::int64_t rttNs = 0;
    std::int64_t offsetNs = 0;  // the Primary's clock minus the local clock
    bool operator==(const ClockSample&) const = default;
};

// Echoes slower than this carry queueing delay, not the clocks' difference.
constexpr std::int64_t kLongestUsableRttNs = 50'000'000;

// From t1 (probe sent, local), t2 and t3 (probe received and echo sent, Primary) and t4
// (echo received, local): rtt = (t4 − t1) − (t3 − t2), offset = ((t2 − t1) + (t3 − t4)) / 2,
// truncated toward zero. None when a step of the arithmetic would overflow or the rtt is
// outside [0, 50 ms).
std::optional<ClockSample> clockSample(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4);

// The echo of a burst with the smallest rtt; on a tie the earlier one stays.
class BurstBest {
public:
    void offer(const ClockSample& sample);
    void clear() { best_.reset(); }
    const std::optional<ClockSample>& best() const { return best_; }

private:
    std::optional<ClockSample> best_;
};

}  // namespace orvelo
