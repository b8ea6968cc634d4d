#pragma once

// The presentation times of the external display: a grid of frame slots on the display's
// timebase, kept a small lead ahead of it. Each frame takes the next slot; a lead that
// grows too short or too long is nudged a little per frame, and only a drift of more than
// twelve frames (or a new format, latency or still) makes the grid jump. A clip that
// follows another at a new rate joins the old grid's next slot, so the seam shows no
// gap, and hands the lead it gained back one refresh at a time through the pacing.
//
// Threads: presentationTime() runs on the emit thread; the control calls (latency,
// re-anchor) and the pacing's give-back may come from others, hence the atomics.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class PresentationGrid {
public:
    static constexpr int kMaxExtraLatencyMs = 500;

    // The presentation time of the next frame of `frameSeconds`, `timebaseNow` being the
    // timebase's time now and `refreshHz` the display's nominal rate.
    double presentationTime(double timebaseNow, double frameSeconds, double refreshHz);

    // A new raster or rate: the next frame joins this grid's next slot when it can.
    void keepSeamForFormatChange();
    // The next frame starts a fresh grid; no seam is joined and no lead given back.
    void reanchor();
    // Stores ms clamped to 0..500 and re-anchors.
    void setExtraLatencyMs(int ms);
    int extraLatencyMs() const { return extraLatencyMs_.load(); }

    // Pacing side of the give-back: true (and one refresh fewer owed) when the pacing
    // should add a refresh to its next wait.
    bool takeRefreshToReturn();
    int refreshesToReturn() const { return refreshesToReturn_.load(); }
    // The wait that gave a refresh back had to wait: the next feed gap is one refresh longer.
    void markRefreshReturned() { refreshReturned_.store(true); }
    bool takeRefreshReturned() { return refreshReturned_.exchange(false); }

private:
    // The first slot of a clip that follows another: the old grid's next slot, or a later
    // one when that is closer than the minimum lead; `pts` is the fresh anchor until then.
    double joinSeam(double seamTarget, double timebaseNow, double lead, double frameSeconds, double refreshHz);

    double nextPts_ = 0;
    std::atomic<bool> anchored_{false};
    std::atomic<double> seamTarget_{0};
    std::atomic<int32_t> refreshesToReturn_{0};
    std::atomic<bool> refreshReturned_{false};
    std::atomic<int32_t> extraLatencyMs_{0};
};

// True when "ZK_EXTDIAG" is set (any value); read once per process.
bool externalDisplayDiagnostics();

}  // namespace orvelo::engine
