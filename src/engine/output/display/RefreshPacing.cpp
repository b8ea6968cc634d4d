/*
 * Holds the emit thread until the refresh its next frame is due on, using a running target that
 * grows by the refreshes per frame. The target keeps its fraction, so uneven rates even out over
 * time. The first wait after a restart only sets the target from the display's present count.
 */
#include "engine/output/display/RefreshPacing.h"

#include <algorithm>
#include <cmath>

namespace orvelo::engine {

namespace {

// Waits between two refreshes given back, so the lead shrinks gently.
constexpr int32_t kReturnCooldownWaits = 2;

}  // namespace

void RefreshPacing::setRate(double refreshHz, double fps, bool formatChanged) {
    std::lock_guard lock(mutex_);
    refreshesPerFrame_ = std::max(refreshHz / fps, 1.0);
    if (formatChanged) started_ = false;
}

double RefreshPacing::refreshesPerFrame() const {
    std::lock_guard lock(mutex_);
    return refreshesPerFrame_;
}

void RefreshPacing::restart() {
    std::lock_guard lock(mutex_);
    started_ = false;
    returnCooldown_ = 0;
}

void RefreshPacing::wait(ExternalDisplay& display, PresentationGrid& grid, const std::atomic<bool>& ready) {
    uint64_t due = 0;
    bool givesBack = false;
    {
        std::lock_guard lock(mutex_);
        if (!started_) {
            nextRefreshTarget_ = double(display.refreshCount()) + refreshesPerFrame_;
            started_ = true;
            return;
        }
        if (returnCooldown_ > 0) --returnCooldown_;
        // The cooldown is tested first, so a refresh is taken from the grid only when this wait
        // can add it.
        if (returnCooldown_ == 0 && grid.takeRefreshToReturn()) {
            nextRefreshTarget_ += 1;
            returnCooldown_ = kReturnCooldownWaits;
            givesBack = true;
        }
        due = uint64_t(std::floor(nextRefreshTarget_));
    }
    // Noted before waiting, because a refresh added to a target already passed delays nothing and
    // must not be marked as returned.
    const bool dueAhead = display.refreshCount() < due;
    if (dueAhead && ready.load()) display.waitForRefresh(due, kWaitLimitNs);

    std::lock_guard lock(mutex_);
    const double count = double(display.refreshCount());
    nextRefreshTarget_ += refreshesPerFrame_;
    // With 2.4 refreshes per frame, a target of 12 and a count already at 20, the next target
    // would be 14.4; it becomes 22.4 instead.
    if (nextRefreshTarget_ < count) nextRefreshTarget_ = count + refreshesPerFrame_;
    if (givesBack && dueAhead) grid.markRefreshReturned();
}

}  // namespace orvelo::engine
