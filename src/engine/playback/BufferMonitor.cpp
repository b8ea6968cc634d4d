#include "engine/playback/BufferMonitor.h"

#include "engine/base/SteadyClock.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

}  // namespace

void BufferMonitor::runStarted() {
    active_ = true;
    const int64_t now = steadyNowNs();
    startTimeNs_ = now;
    lastFrameTimeNs_ = now;
    log::line("BUFFER-MONITOR", "Playback STARTED - Monitoring active");
}

void BufferMonitor::runEnded() {
    active_ = false;
    log::line("BUFFER-MONITOR", log::format("Playback STOPPED - Final stats: FPS=%.1f, Dropped=%zu", currentFps_.load(),
                                            size_t(framesDropped_.load())));
}

void BufferMonitor::onFrameProcessed() {
    framesProcessed_.fetch_add(1);
    const int64_t now = steadyNowNs();
    const int64_t sinceLastMs = (now - lastFrameTimeNs_.load()) / kNsPerMs;
    if (sinceLastMs >= 1) currentFps_ = 1000.0 / double(sinceLastMs);
    lastFrameTimeNs_ = now;
}

void BufferMonitor::countUnderrun(const char* stream) {
    const int64_t count = underruns_.fetch_add(1) + 1;
    log::line("BUFFER-MONITOR", log::format("%s BUFFER UNDERRUN - Total underruns: %zu", stream, size_t(count)));
}

}  // namespace orvelo::engine
