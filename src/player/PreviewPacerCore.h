#pragma once

// The preview's frame pacing, worked out on the queue's length alone: which queued
// frames to discard and whether to show the next one, once per display refresh. It
// spreads frames evenly at the announced or measured programme rate, keeps a small lead
// of queued frames and absorbs jitter with single-frame hold and skip corrections.
// `PreviewPacer` applies its decisions to real frames.

#include <cstdint>
#include <optional>
#include <vector>

namespace orvelo {

struct PreviewPacerStats {
    int64_t refreshes = 0;
    int64_t arrived = 0;
    int64_t shown = 0;
    int64_t stalls = 0;  // restarts within 30 refreshes of running dry
    int64_t held = 0;
    int64_t skipped = 0;
    int64_t dropped = 0;  // frames discarded unseen
    int64_t idle = 0;     // refreshes while pacing that show no new frame
    int64_t missedRefreshes = 0;
    double leadMin = 99;
    double leadMax = -99;
    int64_t queueMax = 0;
    double rate = 0;  // last pace rate, frames per refresh
};

// Applied in this order: discard the oldest `discardOldest` queued frames, then, when
// `show`, take the next oldest and show it.
struct PreviewPacerDecision {
    int64_t discardOldest = 0;
    bool show = false;
};

class PreviewPacerCore {
public:
    // `arrivedCount` frames were appended to the queue this refresh; `elapsed` refreshes
    // passed since the previous call; `hintFps` ≤ 1 means no hint; `displayPeriod` in seconds.
    PreviewPacerDecision tick(int64_t arrivedCount, int64_t elapsed, double hintFps, double displayPeriod);

    // After a long gap: forget the queue, the cadence and the running state.
    void resetAfterGap();
    // The engine's current frame was shown outside the queue: the queue is emptied.
    void stopForOneShot();
    // A new source or a changed hint: the cadence is measured afresh.
    void resetCadence();

    int64_t queuedCount() const { return queued_; }
    bool isRunning() const { return running_; }
    const PreviewPacerStats& stats() const { return stats_; }
    void resetStats() { stats_ = PreviewPacerStats{}; }

private:
    struct Overruled {
        double hintFps;
        double rate;
    };

    // The correction bands for a pace rate, in frames of smoothed lead.
    struct Bands {
        double unit;
        double holdBelow;
        double skipAbove;
    };

    PreviewPacerDecision tickRunning(int64_t refreshes, double rate, int64_t sinceArrival, const Bands& bands);
    PreviewPacerDecision tickStopped(double rate, int64_t sinceArrival, const Bands& bands);
    void noteArrivals(int64_t arrivedCount, int64_t elapsed, double displayPeriod);
    double paceRate(double hintFps, double displayPeriod);
    double measuredRate(int64_t minGaps) const;
    void dropOldCadence();

    PreviewPacerStats stats_;
    int64_t queued_ = 0;
    bool running_ = false;
    double phase_ = 0;
    double leadAvg_ = 0;
    int64_t ticksSinceArrival_ = 1000;
    std::vector<int64_t> arrivalTicks_;
    int64_t tickIndex_ = 0;
    int64_t stoppedAtTick_ = -1;
    std::optional<Overruled> overruled_;
    mutable std::vector<int64_t> gapScratch_;
};

}  // namespace orvelo
