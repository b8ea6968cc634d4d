#pragma once

// Once-a-second statistics of the preview sink's software pacing, written when the
// BRENNASCOPE_PREVDIAG switch is on.

#include <cstdint>

namespace orvelo::engine {

enum class PacingOutcome : int { Slept = 0, CaughtUp = 1, ReAnchored = 2 };

class PreviewPacingStats {
public:
    // True when BRENNASCOPE_PREVDIAG is set; read as each preview sink is made.
    static bool enabledByEnvironment();

    // One frame slot: how it was met, how late (the wake lateness after a sleep,
    // otherwise how far behind), and the clock at that moment.
    void note(PacingOutcome outcome, int64_t latenessNs, int64_t nowNs);

private:
    void startWindow(int64_t nowNs);

    int64_t diagWindowStartNs_ = 0;
    int32_t diagFrames_ = 0;
    int32_t diagCaughtUp_ = 0;
    int32_t diagReAnchored_ = 0;
    double diagWakeLateSumMs_ = 0;
    double diagWakeLateMaxMs_ = 0;
    double diagBehindMaxMs_ = 0;
};

}  // namespace orvelo::engine
