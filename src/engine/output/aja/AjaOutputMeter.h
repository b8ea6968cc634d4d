#pragma once

// What the AJA sink measures of its output from the card's AutoCirculate status after
// each transfer: the ring's level, capacity and active frame, the frames dropped since a
// baseline (the card's own count of the slots it showed its last frame again in, and the
// played frames it refused, with the engine's suppress and warm-up windows), the rate the
// card really shows frames at and how regularly the writer hands them over.
//
// A refused frame leaves a gap in the ring. When the ring still holds frames before it,
// the card closes the gap and the frame is simply missing; when the ring runs dry there,
// the card shows its last frame again in the refused frame's slot and counts that slot.
// Either way the refused frame counts once: a slot the card repeats while a gap is still
// ahead of it is the gap's.
//
// The writer thread (emit or idle) feeds it; the main thread reads it and arms its
// windows at any time, so every value it reads or arms is atomic. Times are seconds on
// the engine clock, passed in by the caller.

#include <atomic>
#include <cstdint>
#include <optional>

#include "devices/aja/AjaAutoCirculate.h"

namespace orvelo::engine {

class AjaOutputMeter {
public:
    // After a transfer of a played frame: counts it and measures its spacing.
    void recordFramePaced(double now);
    // After a status read of a played frame: ring figures, observed rate, drop report.
    void noteFrameStatus(const devices::aja::AjaAutoCirculateStatus& status, double now);
    // After a played frame's transfer failed, with the card's status read after it when it
    // answered: the frame counts as dropped, and a frame of the suppress window passes.
    void noteFailedTransfer(const std::optional<devices::aja::AjaAutoCirculateStatus>& status);
    // The card's queue was dropped: the gaps in it went with it.
    void noteFlushed();
    // After a status read of an idle frame: ring figures, and every measurement starts
    // afresh, since nothing counts while idle and drops while idle are never reported.
    void noteIdleStatus(const devices::aja::AjaAutoCirculateStatus& status, double now);
    // After a configure: ring figures, the drop baseline at the card's count, the rate afresh.
    void noteConfigured(const devices::aja::AjaAutoCirculateStatus& status);

    // The drop count starts from `cardDropped`, the card's count now, and the frames refused
    // so far.
    void resetDropBaseline(uint64_t cardDropped);
    void suppressDropReportingForFrames(int n);
    void armFpsWarmupFrames(int n);

    double observedFps() const { return observedFps_.load(std::memory_order_relaxed); }
    double smoothness() const { return smoothness_.load(std::memory_order_relaxed); }
    uint64_t totalFramesWritten() const { return totalFramesWritten_.load(std::memory_order_relaxed); }
    uint64_t framesDropped() const { return framesDropped_.load(std::memory_order_relaxed); }
    int32_t deviceFrameIndex() const { return deviceFrameIndex_.load(std::memory_order_relaxed); }
    int32_t bufferLevel() const { return bufferLevel_.load(std::memory_order_relaxed); }
    int32_t bufferCapacity() const { return bufferCapacity_.load(std::memory_order_relaxed); }

private:
    void noteRing(const devices::aja::AjaAutoCirculateStatus& status);
    void updateObservedRate(uint64_t processed, double now);
    void restartObservedRate(uint64_t processed, double now);
    // Slots the card repeated since its last status in the place of refused frames, and gaps
    // the card closed without a repeat, are settled: `processed` and `level` are the
    // status's after a frame the card took, else none.
    void settleGaps(uint64_t cardDropped, std::optional<uint64_t> processed, uint32_t level);
    // Reports the card's drops and the refused frames since the baseline.
    void reportDrops(uint64_t cardDropped);
    // Counts an armed window down by one frame unless the main thread re-armed it meanwhile.
    static void countDown(std::atomic<int32_t>& window, int32_t seen);

    std::atomic<int32_t> deviceFrameIndex_{0};
    std::atomic<int32_t> bufferLevel_{0};
    std::atomic<int32_t> bufferCapacity_{0};
    std::atomic<uint64_t> totalFramesWritten_{0};

    // Spacing of played frames; written by the writer thread only.
    double meanInterval_ = 0;
    double jitter_ = 0;
    double lastPacedTime_ = 0;
    std::atomic<double> smoothness_{1.0};

    std::atomic<uint64_t> processedBaseline_{0};
    std::atomic<double> processedTime_{0};
    std::atomic<double> observedFps_{0};
    std::atomic<int32_t> fpsWarmupFrames_{0};
    // Set by arming on the control thread; the writer restarts its own rate window, so the
    // baseline and its time are only ever written by the writer and never read half reset.
    std::atomic<bool> rateRestartRequested_{false};

    // The baseline counts the card's drops and the refused frames together.
    std::atomic<uint64_t> dropBaseline_{0};
    // Refused played frames whose slot the card did not fill with a repeat it counted.
    std::atomic<uint64_t> framesRefused_{0};
    // Refused frames whose slot is still ahead of the card's output; written by the writer,
    // cleared by a flush.
    std::atomic<uint32_t> gapsAhead_{0};
    // The card's processed count by which the first frame it took after the gaps is shown, so
    // that they are behind it; 0 until that frame is taken. Writer thread only.
    uint64_t gapsBehindAt_ = 0;
    // The card's drop count at its last status read, for a failed transfer it did not answer.
    std::atomic<uint64_t> lastCardDropped_{0};
    std::atomic<uint64_t> framesDropped_{0};
    std::atomic<int32_t> suppressFrames_{0};
};

}  // namespace orvelo::engine
