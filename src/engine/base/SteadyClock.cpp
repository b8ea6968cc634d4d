/*
 * Puts the system's steady clock behind the pacing interface. Readings count from an unspecified
 * epoch, so only differences between them mean anything.
 */
#include "engine/base/SteadyClock.h"

#include <chrono>
#include <thread>

namespace orvelo::engine {

namespace {

class SystemSteadyClock final : public SteadyClock {
public:
    int64_t nowNs() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepForNs(int64_t durationNs) override {
        if (durationNs > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(durationNs));
    }
};

}  // namespace

SteadyClock& systemSteadyClock() {
    // Built once, on the first call, even when several threads arrive together.
    static SystemSteadyClock clock;
    return clock;
}

}  // namespace orvelo::engine
