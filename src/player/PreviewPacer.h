#pragma once

// Paces queued preview frames onto display refreshes; the decisions come from
// PreviewPacerCore, this keeps the frames themselves.

#include <optional>
#include <utility>
#include <vector>

#include "player/PreviewPacerCore.h"

namespace orvelo {

template <typename Frame>
class PreviewPacer {
public:
    using Stats = PreviewPacerStats;

    // `arrived`: the frames drained this refresh, oldest first (moved from; the caller
    // keeps the vector's capacity). Returns the frame to show now, or none.
    std::optional<Frame> tick(std::vector<Frame>& arrived, int64_t elapsed, double hintFps, double displayPeriod) {
        for (Frame& frame : arrived) queue_.push_back(std::move(frame));
        const PreviewPacerDecision decision = core_.tick(int64_t(arrived.size()), elapsed, hintFps, displayPeriod);
        queue_.erase(queue_.begin(), queue_.begin() + decision.discardOldest);
        if (!decision.show) return std::nullopt;
        std::optional<Frame> shown(std::move(queue_.front()));
        queue_.erase(queue_.begin());
        return shown;
    }

    void resetAfterGap() {
        queue_.clear();
        core_.resetAfterGap();
    }
    void stopForOneShot() {
        queue_.clear();
        core_.stopForOneShot();
    }
    void resetCadence() { core_.resetCadence(); }

    bool isRunning() const { return core_.isRunning(); }
    size_t queuedCount() const { return queue_.size(); }
    const Stats& stats() const { return core_.stats(); }
    void resetStats() { core_.resetStats(); }

private:
    PreviewPacerCore core_;
    std::vector<Frame> queue_;  // oldest first; keeps its capacity when emptied
};

}  // namespace orvelo
