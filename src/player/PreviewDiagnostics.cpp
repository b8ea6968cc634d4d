/*
 * Keeps the longest render and the one-shot count between lines, and joins them with the pacer's
 * statistics when a line is due.
 */
#include "player/PreviewDiagnostics.h"

#include <algorithm>
#include <cstdlib>

#include "log/Log.h"

namespace orvelo {

PreviewDiagnostics::PreviewDiagnostics() : on_(std::getenv("BRENNASCOPE_PREVDIAG") != nullptr) {}

void PreviewDiagnostics::noteRender(double seconds) { renderMax_ = std::max(renderMax_, seconds); }

bool PreviewDiagnostics::logIfDue(const PreviewPacerStats& stats, double displayPeriod,
                                  const std::function<double()>& takeDrawableWaitMax) {
    // At 50 Hz a line is due after 50 refreshes of 0.02 s. One-shot frames have their own limit,
    // so they bring a line even when few refreshes are counted.
    if (displayPeriod * double(stats.refreshes) < 1.0 && oneShots_ < 30) return false;
    if (stats.arrived > 0 || stats.shown > 0 || oneShots_ > 0) {
        // Taken only when a line is written; without a function the wait shows as 0.
        const double drawableWait = takeDrawableWaitMax ? takeDrawableWaitMax() : 0.0;
        log::diagnosticf(
            log::switchedOn, "PREVDIAG",
            "preview: %.1f Hz, rate %.4f | arrived %d shown %d | stalls %d, held %d, skipped %d, dropped %d, "
            "no-new-frame refreshes %d | missed refreshes %d | lead %.2f..%.2f, queue max %d | render max "
            "%.1f ms (drawable wait %.1f ms) | one-shot %d",
            1.0 / displayPeriod, stats.rate, int(stats.arrived), int(stats.shown), int(stats.stalls), int(stats.held),
            int(stats.skipped), int(stats.dropped), int(stats.idle), int(stats.missedRefreshes),
            stats.leadMin > 90 ? 0.0 : stats.leadMin, stats.leadMax < -90 ? 0.0 : stats.leadMax, int(stats.queueMax),
            renderMax_ * 1000.0, drawableWait * 1000.0, oneShots_);
    }
    // Cleared even if nothing was logged: true means that the interval has ended, not that a line
    // was written.
    oneShots_ = 0;
    renderMax_ = 0;
    return true;
}

}  // namespace orvelo
