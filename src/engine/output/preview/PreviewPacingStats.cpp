/*
 * Gathers frame slots into a window and logs one summary line when a slot arrives a second or more
 * after the window began. No timer runs, so a window stays open until the next slot comes. The
 * totals are plain fields, so calls must not overlap.
 */
#include "engine/output/preview/PreviewPacingStats.h"

#include <algorithm>
#include <cstdlib>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kPacingWindowNs = 1'000'000'000;
// A re-anchor this late is a pause or a seek, not a pacing fault.
constexpr double kStallMs = 1000.0;

}  // namespace

bool PreviewPacingStats::enabledByEnvironment() { return std::getenv("BRENNASCOPE_PREVDIAG") != nullptr; }

void PreviewPacingStats::startWindow(int64_t nowNs) {
    diagWindowStartNs_ = nowNs;
    diagFrames_ = diagCaughtUp_ = diagReAnchored_ = 0;
    diagWakeLateSumMs_ = diagWakeLateMaxMs_ = diagBehindMaxMs_ = 0;
}

void PreviewPacingStats::note(PacingOutcome outcome, int64_t latenessNs, int64_t nowNs) {
    const double ms = double(latenessNs) / 1e6;
    // The part-filled window is thrown away too: a re-anchor 1500 ms late restarts the counting,
    // while one 80 ms late is counted below.
    if (outcome == PacingOutcome::ReAnchored && ms > kStallMs) {
        startWindow(nowNs);
        return;
    }
    diagFrames_ += 1;
    if (outcome == PacingOutcome::Slept) {
        diagWakeLateSumMs_ += ms;
        diagWakeLateMaxMs_ = std::max(diagWakeLateMaxMs_, ms);
    } else {
        (outcome == PacingOutcome::CaughtUp ? diagCaughtUp_ : diagReAnchored_) += 1;
        diagBehindMaxMs_ = std::max(diagBehindMaxMs_, ms);
    }
    if (nowNs - diagWindowStartNs_ < kPacingWindowNs) return;
    // A start of 0 means no window has been opened, so there is no elapsed time to divide by.
    if (diagWindowStartNs_ != 0) {
        const double elapsedSeconds = double(nowNs - diagWindowStartNs_) / 1e9;
        const int sleptFrames = diagFrames_ - diagCaughtUp_ - diagReAnchored_;
        // Only slept slots add to the sum: 50 slots with 2 caught up and 1 re-anchored are
        // averaged over 47.
        const double wakeLateAverage = sleptFrames < 1 ? 0.0 : diagWakeLateSumMs_ / sleptFrames;
        log::diagnostic(log::switchedOn, "PREVDIAG",
                        log::format("emit: %.2f fps | wake late avg %.2f ms max %.2f ms | behind: caught up %d, "
                                    "re-anchored %d (max %.1f ms)",
                                    diagFrames_ / elapsedSeconds, wakeLateAverage, diagWakeLateMaxMs_, diagCaughtUp_,
                                    diagReAnchored_, diagBehindMaxMs_));
    }
    startWindow(nowNs);
}

}  // namespace orvelo::engine
