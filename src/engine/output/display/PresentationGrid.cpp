/*
 * Gives each frame its presentation time by comparing the next free slot with the timebase plus
 * the wanted lead. Small drift is left alone or nudged, large drift moves the grid. A format
 * change sets the next slot aside as a seam which the following frame may join, while reanchor()
 * drops the seam. Lead gained at a seam becomes a number of refreshes, which the pacing takes one
 * at a time until the drift is gone.
 */
#include "engine/output/display/PresentationGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Drift beyond this many frames either way makes the grid jump.
constexpr double kReanchorFrames = 12;
// Largest nudges per frame, in frames: later when the lead is short, earlier when long.
constexpr double kNudgeLaterFrames = 0.15;
constexpr double kNudgeEarlierFrames = 0.05;
// Every this many presentation times one is logged (the first of the process too).
constexpr uint64_t kPtsLogInterval = 120;

// One count for all grids in the process, so the log interval runs over their frames together.
std::atomic<uint64_t> gPresentationsLogged{0};

}  // namespace

bool externalDisplayDiagnostics() {
    static const bool enabled = std::getenv("ZK_EXTDIAG") != nullptr;
    return enabled;
}

double PresentationGrid::presentationTime(double timebaseNow, double frameSeconds, double refreshHz) {
    const double d = frameSeconds;
    // Two frames, but at least 50 ms: 80 ms at 25 fps, 50 ms at 60 fps.
    const double floorLead = std::max(2 * d, 0.05);
    // The extra latency is rounded to whole frames: 90 ms at 25 fps is 2.25 frames, so 2 are added
    // and the lead is 160 ms.
    const double lead = floorLead + d * std::round(extraLatencyMs_.load() / 1000.0 / d);
    // Above zero the next slot lies further ahead than wanted; below zero it is late.
    const double drift = nextPts_ - lead - timebaseNow;

    // The surplus lead of a seam is used up once the grid is back at its own lead.
    if (refreshesToReturn_.load() >= 1 && refreshHz > 1 && drift < 0.5 / refreshHz) {
        // Less than half a refresh of surplus is left (8.3 ms at 60 Hz), so the remaining debt is
        // cancelled before the pacing eats into the normal lead.
        refreshesToReturn_.store(0);
        refreshReturned_.store(false);
    }
    // While lead is being given back a long lead is expected, so the forward jump and the earlier
    // nudge are both held off.
    const bool returning = refreshesToReturn_.load() > 0;
    const bool wasAnchored = anchored_.load();

    double pts;
    if (!wasAnchored || drift < -kReanchorFrames * d || (drift > kReanchorFrames * d && !returning)) {
        if (externalDisplayDiagnostics() && wasAnchored) {
            log::diagnostic(log::switchedOn, "EXT-DIAG",
                            log::format("RE-ANCHOR drift=%.1fms (%.2f frames) %s tbNow=%.3f", drift * 1000, drift / d,
                                        drift < 0 ? "BACKWARD(visible jump risk)" : "forward", timebaseNow));
        }
        pts = timebaseNow + lead;
        // The exchange uses a seam up at once. It is joined only if the grid was unanchored; a
        // jump caused by drift ignores it.
        const double seamTarget = seamTarget_.exchange(0);
        if (seamTarget > 0 && !wasAnchored) {
            pts = joinSeam(seamTarget, timebaseNow, lead, d, refreshHz);
        } else {
            refreshesToReturn_.store(0);
        }
        anchored_.store(true);
    } else if (drift < -0.25 * d) {
        // At 25 fps a slot 20 ms late moves 6 ms later per frame. Drift from a quarter frame late
        // to two frames long is not corrected.
        pts = nextPts_ + std::min(-drift, kNudgeLaterFrames * d);
    } else if (drift > 2 * d && !returning) {
        // Only the part above two frames counts: at 25 fps a drift of 100 ms is 20 ms over, and
        // the step is capped at 2 ms.
        pts = nextPts_ - std::min(drift - 2 * d, kNudgeEarlierFrames * d);
    } else {
        pts = nextPts_;
    }
    nextPts_ = pts + d;

    if (gPresentationsLogged.fetch_add(1) % kPtsLogInterval == 0) {
        log::line("EXT-PTS", log::format("enqueue lead=%.0fms (extra=%dms, floor=%.0fms)", (pts - timebaseNow) * 1000,
                                         extraLatencyMs_.load(), floorLead * 1000));
    }
    return pts;
}

double PresentationGrid::joinSeam(double seamTarget, double timebaseNow, double lead, double frameSeconds,
                                  double refreshHz) {
    const double diff = seamTarget - timebaseNow;
    double pts = timebaseNow + lead;
    int32_t toReturn = 0;
    double slotsLater = 0;
    // The old slot is usable from just under 100 ms in the past to 250 ms beyond the own lead;
    // outside that the fresh anchor stands.
    const bool continuing = diff > -0.1 && diff <= lead + 0.25;
    if (continuing) {
        const double minimumLead = std::max(refreshHz > 1 ? 2 / refreshHz : 0.0, 0.03);
        // Whole frames are skipped until the minimum lead is met. At 60 Hz that is 33.3 ms, so for
        // 25 fps an old slot 10 ms ahead moves one frame, to 50 ms.
        slotsLater = diff < minimumLead ? std::ceil((minimumLead - diff) / frameSeconds) : 0;
        pts = seamTarget + slotsLater * frameSeconds;
        const double ownSlot = timebaseNow + lead;
        // A slot 130 ms ahead against an own lead of 80 ms has 50 ms to spare, which is 3
        // refreshes at 60 Hz.
        if (pts > ownSlot && refreshHz > 1) toReturn = int32_t(std::lround(refreshHz * (pts - ownSlot)));
    }
    refreshesToReturn_.store(toReturn);

    if (externalDisplayDiagnostics()) {
        const char* outcome = !continuing    ? "stale, re-anchoring"
                              : toReturn > 0 ? "continuing, returning surplus"
                                             : "continuing, rebuilding lead";
        const char* slots = slotsLater == 1 ? " (one slot later)" : slotsLater > 1 ? " (slots skipped)" : "";
        log::line("EXT-SEAM", log::format("old grid's next slot %.1fms ahead, own lead %.1fms: %s%s", diff * 1000,
                                          lead * 1000, outcome, slots));
        if (toReturn > 0) log::line("EXT-SEAM", log::format("%d refresh(es) to return", toReturn));
    }
    return pts;
}

void PresentationGrid::keepSeamForFormatChange() {
    // A second format change before any frame finds the grid unanchored and keeps the seam already
    // stored.
    if (anchored_.load()) seamTarget_.store(nextPts_);
    anchored_.store(false);
}

void PresentationGrid::reanchor() {
    anchored_.store(false);
    seamTarget_.store(0);
    refreshesToReturn_.store(0);
    refreshReturned_.store(false);
}

void PresentationGrid::setExtraLatencyMs(int ms) {
    extraLatencyMs_.store(std::clamp(ms, 0, kMaxExtraLatencyMs));
    reanchor();
}

bool PresentationGrid::takeRefreshToReturn() {
    int32_t owed = refreshesToReturn_.load();
    while (owed >= 1) {
        // A failed exchange reloads owed, so the loop tests it again and the count cannot fall
        // below zero when presentationTime() clears it meanwhile.
        if (refreshesToReturn_.compare_exchange_weak(owed, owed - 1)) return true;
    }
    return false;
}

}  // namespace orvelo::engine
