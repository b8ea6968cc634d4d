/*
 * Holds a deadline that moves on by one frame interval per wait. configure() sets the interval and
 * asks for an anchor; the first wait after it returns at once and places the deadline one interval
 * ahead. Later waits sleep, catch up or re-anchor, depending on how late the caller comes.
 */
#include "engine/output/preview/PreviewSink.h"

#include <algorithm>

#include "engine/picture/V210ContentDetector.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr double kMaxIntervalNs = 1e15;

}  // namespace

PreviewSink::PreviewSink(SteadyClock& clock, bool pacingDiagnostics)
    : clock_(clock), pacingDiagnostics_(pacingDiagnostics) {}

bool PreviewSink::initialize() {
    ready_ = true;
    return true;
}

void PreviewSink::shutdown() { ready_ = false; }

bool PreviewSink::configure(const VideoFormatSpec& spec) {
    // Written as a negation so that a NaN rate is refused too.
    if (!(spec.fps > 0)) return false;
    // Capped so that an absurdly low rate cannot overflow the schedule arithmetic.
    intervalNs_ = int64_t(std::min(1'000'000'000.0 / spec.fps, kMaxIntervalNs));
    needsAnchor_ = true;
    log::line("PREVIEW-SINK", log::format("configure: %dx%d @ %.3f fps (interval %lld ns)", spec.width, spec.height,
                                          spec.fps, static_cast<long long>(intervalNs_)));
    return true;
}

void PreviewSink::waitForNextFrameTime() {
    const int64_t now = clock_.nowNs();
    if (needsAnchor_) {
        nextDeadlineNs_ = now + intervalNs_;
        needsAnchor_ = false;
        return;
    }
    const int64_t late = now - nextDeadlineNs_;
    if (late < 0) {
        clock_.sleepForNs(nextDeadlineNs_ - clock_.nowNs());
        // Noted before the deadline moves on, so the lateness belongs to the slot just slept for.
        notePacing(PacingOutcome::Slept, clock_.nowNs() - nextDeadlineNs_);
        nextDeadlineNs_ += intervalNs_;
    } else if (late < 2 * intervalNs_) {
        // At 50 fps the interval is 20 ms: a caller 30 ms late returns at once and the new
        // deadline is already 10 ms past. From 40 ms late the schedule re-anchors.
        nextDeadlineNs_ += intervalNs_;
        notePacing(PacingOutcome::CaughtUp, late);
    } else {
        nextDeadlineNs_ = now + intervalNs_;
        notePacing(PacingOutcome::ReAnchored, late);
    }
}

bool PreviewSink::writeFrame(const PixelBuffer* picture, const uint8_t*, size_t) {
    notePreviewContent(classifyV210Picture(picture));
    return true;
}

void PreviewSink::notePacing(PacingOutcome outcome, int64_t latenessNs) {
    if (pacingDiagnostics_) stats_.note(outcome, latenessNs, clock_.nowNs());
}

}  // namespace orvelo::engine
