/*
 * Turns the times at which frames finish into two rates: the latest gap gives the current one, and
 * the gaps summed over a run give the average that runEnded() logs. runStarted() clears the run's
 * sums but leaves the processed and underrun totals counting across runs.
 */
#include "engine/playback/BufferMonitor.h"

#include "engine/base/EngineClock.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

}  // namespace

void BufferMonitor::runStarted() {
    active_ = true;
    const int64_t now = clock_.nowNs();
    startTimeNs_ = now;
    lastFrameTimeNs_ = now;
    intervalOpen_ = false;
    runIntervals_ = 0;
    runPlayedNs_ = 0;
    framesDropped_ = 0;
    log::line("BUFFER-MONITOR", "Playback STARTED - Monitoring active");
}

void BufferMonitor::runEnded() {
    active_ = false;
    log::line("BUFFER-MONITOR", log::format("Playback STOPPED - Final stats: FPS=%.1f, Dropped=%zu", runFps(),
                                            size_t(framesDropped_.load())));
}

void BufferMonitor::playResumed() { intervalOpen_ = false; }

void BufferMonitor::onFrameProcessed(bool primed) {
    framesProcessed_.fetch_add(1);
    const int64_t now = clock_.nowNs();
    const int64_t sinceLastNs = now - lastFrameTimeNs_.load();
    const int64_t sinceLastMs = sinceLastNs / kNsPerMs;
    // The gap counts in whole milliseconds, so 16.7 ms gives 62.5; under one millisecond the last
    // rate stands, as the divisor would be 0.
    if (sinceLastMs >= 1) currentFps_ = 1000.0 / double(sinceLastMs);
    if (primed) {
        intervalOpen_ = false;
    } else if (intervalOpen_.exchange(true)) {
        // The first unprimed frame only opens an interval; three frames 40 ms apart give 2
        // intervals over 80 ms, and runFps() returns 25.
        runIntervals_.fetch_add(1);
        runPlayedNs_.fetch_add(sinceLastNs);
    }
    lastFrameTimeNs_ = now;
}

double BufferMonitor::runFps() const {
    const int64_t playedNs = runPlayedNs_.load();
    if (playedNs <= 0) return 0.0;
    return double(runIntervals_.load()) * double(kNsPerSecond) / double(playedNs);
}

void BufferMonitor::countDrops(uint64_t frames) { framesDropped_.fetch_add(int64_t(frames)); }

void BufferMonitor::countUnderrun(const char* stream) {
    const int64_t count = underruns_.fetch_add(1) + 1;
    log::line("BUFFER-MONITOR", log::format("%s BUFFER UNDERRUN - Total underruns: %zu", stream, size_t(count)));
}

}  // namespace orvelo::engine
