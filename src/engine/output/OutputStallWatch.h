#pragma once

// Tells a device that stopped taking frames from one that is merely slow, on the device's
// own clock: from the moment the device owes the writer a frame (one handed over is
// still held, or one was refused) it must take one within half a second of its clock.
// The writer and the device's completion side mark progress, any thread asks; atomics
// only, so that neither the emit thread nor a completion callback ever waits or
// allocates for it. Times are nanoseconds of the device's clock, read by the caller.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class OutputStallWatch {
public:
    // Half a second: asked at least every half second, a stall is reported within one.
    static constexpr int64_t kStallLimitNs = 500'000'000;

    // The device owes a frame from `deviceNs` on, unless it already owed one earlier; true
    // when this began the debt.
    bool owe(int64_t deviceNs);
    // The device took a frame at `deviceNs`; when it still holds others it owes the next
    // from then. True when this ended a stall that was reported.
    bool took(int64_t deviceNs, bool stillOwed);
    // The device took every frame it owed; true when this ended a stall that was reported.
    bool caughtUp() { return took(0, false); }
    // Nothing owed: a new timeline, a configure, a stop.
    void clear();

    // True while something is owed: the caller then reads the device's clock.
    bool owes() const { return owedSince_.load() != kNothingOwed; }
    bool stalledAt(int64_t deviceNowNs) const;
    // True for the first caller that finds the device stalled at `deviceNowNs`, once per
    // stall: that caller reports it.
    bool claimReport(int64_t deviceNowNs);

private:
    static constexpr int64_t kNothingOwed = INT64_MIN;
    std::atomic<int64_t> owedSince_{kNothingOwed};
    // The stall reported last, named by the instant its frame was owed from.
    std::atomic<int64_t> reportedSince_{kNothingOwed};
};

}  // namespace orvelo::engine
