/*
 * Turns display refreshes into presented pictures. The refresh source calls tick(), which measures
 * how many refreshes went by, drains the player and hands either an out-of-queue picture or the
 * pacer's choice to present(). The player is swapped under a mutex, while the rate and the reset
 * request are atomics, so the main thread can change them between ticks. The view pointer has no
 * lock, so setup stops the old source before replacing it.
 */
#include "player/AJAFramePreviewCoordinator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvelo {
namespace {

// More refreshes than this between two ticks (display asleep, window hidden, thread
// starved) start the pacing afresh.
constexpr int64_t kGapRefreshes = 30;
constexpr double kFallbackDisplayPeriod = 1.0 / 60.0;

// Rounds to the nearest whole refresh: with a period of 400 and a step of 790, (790 + 200) / 400
// gives 2. The first tick, a missing period and a time that runs backwards all count as 1.
int64_t refreshesElapsed(const RefreshTimestamp& stamp, int64_t lastVideoTime) {
    const int64_t period = stamp.videoRefreshPeriod;
    if (lastVideoTime == 0 || period < 1) return 1;
    return std::max<int64_t>(1, (stamp.videoTime - lastVideoTime + period / 2) / period);
}

double displayPeriodOf(const RefreshTimestamp& stamp) {
    if (stamp.actualRefreshPeriod > 0.002 && stamp.actualRefreshPeriod < 0.1) return stamp.actualRefreshPeriod;
    if (stamp.videoRefreshPeriod >= 1 && stamp.videoTimeScale >= 1) {
        return double(stamp.videoRefreshPeriod) / double(stamp.videoTimeScale);
    }
    return kFallbackDisplayPeriod;
}

}  // namespace

// The tick callback captures a bare `this`, and displayLink_ is destroyed after the pacer and the
// queue declared below it, so it is stopped before any member goes.
AJAFramePreviewView::Coordinator::~Coordinator() {
    if (displayLink_) displayLink_->stop();
}

void AJAFramePreviewView::Coordinator::setupFrameUpdates(AJAFramePreviewNSView* previewView,
                                                         std::shared_ptr<PreviewFrameSource> videoPlayer,
                                                         std::unique_ptr<PreviewRefreshSource> displayLink) {
    if (displayLink_) displayLink_->stop();
    displayLink_.reset();
    previewView_ = previewView;
    setVideoPlayer(std::move(videoPlayer));
    // A source that fails to start is released on return; the view and player stay set, but no
    // ticks come.
    if (displayLink && displayLink->start([this](const RefreshTimestamp& stamp) { tick(stamp); })) {
        displayLink_ = std::move(displayLink);
    }
}

void AJAFramePreviewView::Coordinator::setVideoPlayer(std::shared_ptr<PreviewFrameSource> videoPlayer) {
    std::lock_guard guard(videoPlayerMutex_);
    videoPlayer_ = std::move(videoPlayer);
}

std::shared_ptr<PreviewFrameSource> AJAFramePreviewView::Coordinator::currentVideoPlayer() {
    std::lock_guard guard(videoPlayerMutex_);
    return videoPlayer_;
}

void AJAFramePreviewView::Coordinator::tick(const RefreshTimestamp& stamp) {
    // Returning before lastVideoTime_ is updated makes a hidden spell show up as one long gap at
    // the next live tick.
    if (previewView_ == nullptr || !previewView_->isLive()) return;

    int64_t elapsed = refreshesElapsed(stamp, lastVideoTime_);
    lastVideoTime_ = stamp.videoTime;
    const double displayPeriod = displayPeriodOf(stamp);
    if (elapsed > kGapRefreshes) {
        pacer_.resetAfterGap();
        elapsed = 1;
    }
    if (needsReset_.exchange(false)) pacer_.resetCadence();

    if (const std::shared_ptr<PreviewFrameSource> videoPlayer = currentVideoPlayer()) {
        incoming_.clear();
        const PreviewDrain drain = videoPlayer->drainPreviewFrames(incoming_);
        // Remembers the newest drained picture even if the pacer holds it back, so that it is not
        // taken for an out-of-queue change below.
        if (!incoming_.empty()) lastSeen_ = incoming_.back();

        if (drain.current && drain.current.handle() != lastSeen_.handle()) {
            // Changed outside the queue: shown now; this refresh's queued frames are stale.
            lastSeen_ = drain.current;
            incoming_.clear();
            pacer_.stopForOneShot();
            present(drain.current);
            diag_.noteOneShot();
        } else {
            const double hint = drain.paceFps > 1 ? drain.paceFps : contentFPS_.load();
            // Only a change above one percent restarts the cadence: 24 to 23.976 differs by 0.024,
            // under the 0.24 limit, while 25 to 30 exceeds 0.3.
            if (std::abs(hint - lastPaceHint_) > 0.01 * std::max(hint, lastPaceHint_)) {
                lastPaceHint_ = hint;
                pacer_.resetCadence();
            }
            if (const std::optional<EnginePicture> frame = pacer_.tick(incoming_, elapsed, hint, displayPeriod)) {
                present(*frame);
            }
        }
    }

    if (diag_.on()) {
        AJAFramePreviewNSView* view = previewView_;
        if (diag_.logIfDue(pacer_.stats(), displayPeriod, [view] { return view->takeDrawableWaitMax(); })) {
            pacer_.resetStats();
        }
    }
}

void AJAFramePreviewView::Coordinator::present(const EnginePicture& frame) {
    if (previewView_ == nullptr || frame.width() <= 0 || frame.height() <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    previewView_->renderNow(frame);
    previewView_->recordFrameTiming();
    if (diag_.on()) {
        diag_.noteRender(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace orvelo
