#pragma once

// A steady clock that only moves when told to: sleeping moves it by the time slept (plus
// an oversleep a test chooses), and advance() stands for time spent elsewhere.

#include <cstdint>
#include <vector>

#include "engine/base/SteadyClock.h"

namespace orvelo::engine::test {

class ManualSteadyClock final : public SteadyClock {
public:
    // Starts well away from 0, which the pacing statistics read as "no window yet".
    explicit ManualSteadyClock(int64_t startNs = 1'000'000'000'000) : nowNs_(startNs) {}

    int64_t nowNs() const override { return nowNs_; }
    void sleepForNs(int64_t durationNs) override {
        sleeps_.push_back(durationNs);
        if (durationNs > 0) nowNs_ += durationNs;
        nowNs_ += oversleepNs_;
    }

    void advance(int64_t durationNs) { nowNs_ += durationNs; }
    void setOversleep(int64_t oversleepNs) { oversleepNs_ = oversleepNs; }
    const std::vector<int64_t>& sleeps() const { return sleeps_; }

private:
    int64_t nowNs_;
    int64_t oversleepNs_ = 0;
    std::vector<int64_t> sleeps_;
};

}  // namespace orvelo::engine::test
