// The AJA sink's I/O diagnostics: transfers, status reads and output waits gathered in
// windows of two seconds. A window is logged when it was slow, when it is the first good
// one after a slow one, and as the reference after each configure; the rest are dropped,
// so a healthy output stays quiet.

#include <algorithm>

#include "engine/base/EngineClock.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {

using namespace devices::aja;

namespace {

// Gathers timing figures from the sink's transfers and output waits into one window, guarded by
// ioDiagMutex_, and reports them as a single log line. Each note call adds its figures and then
// tries to close the window, so a window ends with the first activity after its time is up, not by
// a timer. Driver counters are reported as differences against baselines, which move only at a
// restart or when a window is logged.
constexpr int64_t kIoDiagWindowNs = 2'000'000'000;
// Stands in when the video format yields no rate, so the mean transfer time still has a limit to
// be held against.
constexpr double kUnknownFramePeriodMs = 33.37;

// A limit belongs to the bucket above it: 25 ms lands in bucket 1 and 215 ms in bucket 4. The log
// line's "hist" legend and the slow-transfer sum in closeIoDiagWindowIfDue rely on these limits
// and must change with them.
size_t histogramBucket(double ms) {
    if (ms < 25) return 0;
    if (ms < 100) return 1;
    if (ms < 190) return 2;
    if (ms < 215) return 3;
    return 4;
}

// With a baseline of 1000 and a count of 1120 this gives 120; -1 is printed when either reading
// failed.
long difference(std::optional<uint64_t> now, int64_t baseline, bool baselineValid) {
    return now && baselineValid ? long(int64_t(*now) - baseline) : -1;
}

}  // namespace

void AJADeviceSink::ioDiagRestart(bool full) {
    const int64_t nowNs = engineClockNs();
    std::optional<uint64_t> vbi;
    std::optional<uint64_t> dma;
    // The driver is asked before the lock is taken, so threads noting a transfer or wait aren't
    // held up by it.
    if (card_) {
        vbi = card_->outputVerticalInterruptCount(channel_);
        dma = card_->dmaInterruptCount();
    }
    std::lock_guard lock(ioDiagMutex_);
    // A reference line still owed survives a restart that doesn't ask for one, and previousSlow is
    // kept so that the recovery is still logged.
    const bool referencePending = full || ioDiag_.referencePending;
    const bool previousSlow = ioDiag_.previousSlow;
    ioDiag_ = IoDiagWindow{};
    ioDiag_.startNs = nowNs;
    ioDiag_.baselineNs = nowNs;
    ioDiag_.vbiBaseline = vbi ? int64_t(*vbi) : 0;
    ioDiag_.vbiBaselineValid = vbi.has_value();
    ioDiag_.dmaBaseline = dma ? int64_t(*dma) : 0;
    ioDiag_.dmaBaselineValid = dma.has_value();
    // AutoCirculate was (re)started: its counts begin at 0.
    ioDiag_.processedBaselineValid = true;
    ioDiag_.droppedBaselineValid = true;
    ioDiag_.referencePending = referencePending;
    ioDiag_.previousSlow = previousSlow;
}

void AJADeviceSink::noteTransferInIoDiag(int64_t startNs, double transferMs, double statusMs, bool ok, bool idle,
                                         const std::optional<AjaAutoCirculateStatus>& status) {
    std::lock_guard lock(ioDiagMutex_);
    if (ioDiag_.startNs == 0) ioDiag_.startNs = startNs;
    ++ioDiag_.transfers;
    if (idle) ++ioDiag_.idleTransfers;
    if (!ok) ++ioDiag_.failedTransfers;
    ++ioDiag_.histogram[histogramBucket(transferMs)];
    ioDiag_.transferMsSum += transferMs;
    ioDiag_.transferMsMax = std::max(ioDiag_.transferMsMax, transferMs);
    // A failed transfer comes without a status. Counting the reads apart from the transfers keeps
    // its zero statusMs out of the mean.
    if (status) {
        ++ioDiag_.statusReads;
        ioDiag_.statusMsSum += statusMs;
        ioDiag_.statusMsMax = std::max(ioDiag_.statusMsMax, statusMs);
        ioDiag_.minLevel = std::min(ioDiag_.minLevel, int32_t(status->bufferLevel));
        ioDiag_.maxLevel = std::max(ioDiag_.maxLevel, int32_t(status->bufferLevel));
    }
    // The clock is read anew because startNs lies before the transfer, which may itself have
    // outlasted the window.
    closeIoDiagWindowIfDue(engineClockNs());
}

void AJADeviceSink::noteWaitInIoDiag(double waitMs, bool answered) {
    const int64_t nowNs = engineClockNs();
    std::lock_guard lock(ioDiagMutex_);
    if (ioDiag_.startNs == 0) ioDiag_.startNs = nowNs;
    ++ioDiag_.waits;
    if (!answered) ++ioDiag_.unansweredWaits;
    ioDiag_.waitMsSum += waitMs;
    ioDiag_.waitMsMax = std::max(ioDiag_.waitMsMax, waitMs);
    closeIoDiagWindowIfDue(nowNs);
}

// The caller holds ioDiagMutex_, also during the driver reads a logged window makes.
void AJADeviceSink::closeIoDiagWindowIfDue(int64_t nowNs) {
    IoDiagWindow& window = ioDiag_;
    if (nowNs - window.startNs < kIoDiagWindowNs) return;
    const double fps = framesPerSecond(frameRateOf(videoFormat_));
    const double framePeriodMs = fps > 0 ? 1000.0 / fps : kUnknownFramePeriodMs;
    const uint32_t slowTransfers = window.histogram[2] + window.histogram[3] + window.histogram[4];
    const double meanTransferMs = window.transfers > 0 ? window.transferMsSum / window.transfers : 0;
    // One failed transfer is enough, while a single transfer of 100 ms or more, or a single
    // unanswered wait, is tolerated. The mean counts from four transfers on: at 25 fps the period
    // is 40 ms, so a mean of 41 ms is slow though no transfer comes near 100 ms.
    const bool slow = window.failedTransfers > 0 || slowTransfers > 1 || window.unansweredWaits > 1 ||
                      (window.transfers > 3 && meanTransferMs > framePeriodMs);
    const bool logged = slow || window.referencePending || window.previousSlow;
    IoDiagWindow next;
    next.startNs = nowNs;
    next.previousSlow = slow;
    next.referencePending = false;
    // The old baselines move on with the dropped window, so the next logged line's driver counts
    // span the whole quiet stretch: after ten dropped windows of 2 s, a slow one reports its own 2
    // s of transfers but about 22 s of counts.
    if (!logged) {
        next.baselineNs = window.baselineNs;
        next.vbiBaseline = window.vbiBaseline;
        next.dmaBaseline = window.dmaBaseline;
        next.processedBaseline = window.processedBaseline;
        next.droppedBaseline = window.droppedBaseline;
        next.vbiBaselineValid = window.vbiBaselineValid;
        next.dmaBaselineValid = window.dmaBaselineValid;
        next.processedBaselineValid = window.processedBaselineValid;
        next.droppedBaselineValid = window.droppedBaselineValid;
        window = next;
        return;
    }

    // Read only for a window that is logged, so a quiet output costs no driver calls here.
    const std::optional<uint64_t> vbi = card_ ? card_->outputVerticalInterruptCount(channel_) : std::nullopt;
    const std::optional<uint64_t> dma = card_ ? card_->dmaInterruptCount() : std::nullopt;
    const std::optional<AjaAutoCirculateStatus> status = card_ ? card_->autoCirculateStatus(channel_) : std::nullopt;
    const std::optional<uint64_t> processed = status ? std::optional(status->framesProcessed) : std::nullopt;
    const std::optional<uint64_t> dropped = status ? std::optional(status->framesDropped) : std::nullopt;
    const double countsSeconds = double(nowNs - window.baselineNs) / 1e9;
    // Slow wins over reference, and the pending mark is cleared either way, so a slow first window
    // uses up the reference line.
    const char* label = slow ? "SLOW" : window.referencePending ? "reference" : "back to normal";
    // Without a status read the mean would divide by zero and the levels would show their starting
    // values; 0.0 and -1 are printed instead.
    const bool levelsRead = window.statusReads > 0;
    log::line("AJA-IO",
              log::format(
                  "%s: %.1f s, fmt=%d %.2f fps, transfers=%u (idle %u, failed %u) mean=%.1f max=%.1f ms, "
                  "hist[<25|25-100|100-190|190-215|>=215 ms]=%u|%u|%u|%u|%u, status mean=%.2f max=%.1f ms, "
                  "vsync waits=%u (unanswered %u) mean=%.1f max=%.1f ms, ring=%d..%d/%d, "
                  "driver counts over %.1f s (-1 = n/a): vbi=%ld (expect %.0f) dma=%ld, AC processed=%ld dropped=%ld",
                  label, double(nowNs - window.startNs) / 1e9, int(videoFormat_), fps, window.transfers,
                  window.idleTransfers, window.failedTransfers, meanTransferMs, window.transferMsMax,
                  window.histogram[0], window.histogram[1], window.histogram[2], window.histogram[3],
                  window.histogram[4], levelsRead ? window.statusMsSum / window.statusReads : 0.0, window.statusMsMax,
                  window.waits, window.unansweredWaits, window.waits > 0 ? window.waitMsSum / window.waits : 0.0,
                  window.waitMsMax, levelsRead ? window.minLevel : -1, levelsRead ? window.maxLevel : -1,
                  meter_.bufferCapacity(), countsSeconds, difference(vbi, window.vbiBaseline, window.vbiBaselineValid),
                  fps * countsSeconds, difference(dma, window.dmaBaseline, window.dmaBaselineValid),
                  difference(processed, window.processedBaseline, window.processedBaselineValid),
                  difference(dropped, window.droppedBaseline, window.droppedBaselineValid)));

    // A counter that couldn't be read leaves its baseline invalid, so the next logged line shows
    // -1 for it, not a difference from 0.
    next.baselineNs = nowNs;
    next.vbiBaseline = vbi ? int64_t(*vbi) : 0;
    next.vbiBaselineValid = vbi.has_value();
    next.dmaBaseline = dma ? int64_t(*dma) : 0;
    next.dmaBaselineValid = dma.has_value();
    next.processedBaseline = processed ? int64_t(*processed) : 0;
    next.processedBaselineValid = processed.has_value();
    next.droppedBaseline = dropped ? int64_t(*dropped) : 0;
    next.droppedBaselineValid = dropped.has_value();
    window = next;
}

}  // namespace orvelo::engine
