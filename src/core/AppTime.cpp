/*
 * Hands out the installed clock and scheduler while an AppTimeOverride lives, and otherwise a
 * steady clock and a main-loop scheduler, each made on first use.
 */
#include "core/AppTime.h"

#include "core/LoopScheduler.h"

namespace orvelo {
namespace {

class SteadyClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

Clock* installedClock = nullptr;
Scheduler* installedScheduler = nullptr;

}  // namespace

Clock& machineClock() {
    static SteadyClock steady;
    return steady;
}

Clock& appClock() { return installedClock ? *installedClock : machineClock(); }

Scheduler& appScheduler() {
    static LoopScheduler mainLoop;
    return installedScheduler ? *installedScheduler : mainLoop;
}

// Saving the previous pair lets overrides nest, provided they end in reverse order. Nothing is
// owned here: both objects must outlive the override.
AppTimeOverride::AppTimeOverride(Clock& clock, Scheduler& scheduler)
    : previousClock_(installedClock), previousScheduler_(installedScheduler) {
    installedClock = &clock;
    installedScheduler = &scheduler;
}

AppTimeOverride::~AppTimeOverride() {
    installedClock = previousClock_;
    installedScheduler = previousScheduler_;
}

}  // namespace orvelo
