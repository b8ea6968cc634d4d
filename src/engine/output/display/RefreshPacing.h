#pragma once

// Paces the emit thread on the external display's refreshes: each frame is due a whole
// number of refreshes after the last, refreshes-per-frame being the display's rate over
// the clip's (25 fps on 60 Hz: 2.4, released at refreshes 2, 4, 7, 9, 12 ...). A wait
// may add one refresh to give back lead a seam gained (PresentationGrid), at most on
// every second wait. An emit thread that fell behind starts counting again from now
// rather than catching up with a burst.
//
// Threads: wait() on the emit thread, the rate from the attaching thread; a mutex of its
// own guards the counters and is never held while waiting.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/output/display/ExternalDisplay.h"
#include "engine/output/display/PresentationGrid.h"

namespace orvelo::engine {

class RefreshPacing {
public:
    // No wait lasts longer, so a display that stops refreshing never stalls the emit thread.
    static constexpr int64_t kWaitLimitNs = 100'000'000;

    // Refreshes per frame = max(refreshHz / fps, 1); a changed format restarts the count.
    void setRate(double refreshHz, double fps, bool formatChanged);
    double refreshesPerFrame() const;
    // Starts counting again at the next wait (a new window).
    void restart();

    // Returns at the refresh the next frame is due on, at once for the first frame after
    // a (re)start, or when `ready` is cleared and the display wakes its waiters.
    void wait(ExternalDisplay& display, PresentationGrid& grid, const std::atomic<bool>& ready);

private:
    mutable std::mutex mutex_;
    double refreshesPerFrame_ = 1.0;
    double nextRefreshTarget_ = 0;
    bool started_ = false;
    int32_t returnCooldown_ = 0;
};

}  // namespace orvelo::engine
