#include "mainwindow/transport/ScrubController.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/ShuttleController.h"
#include "mainwindow/transport/TimeFormatters.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {

ScrubController::ScrubController(TransportContext context, ShuttleController& shuttle, QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle) {
    connect(&shuttle_, &ShuttleController::playheadClaimed, this, &ScrubController::withdrawResume);
}

ScrubController::~ScrubController() { withdrawResume(); }

void ScrubController::scrubBegan() {
    PlaylistViewState& state = context_.state;
    VideoPlayer& player = context_.player;
    // A drag that begins while the last one's resume is still pending takes that resume over:
    // the clip was rolling before the first drag, so it resumes after this one instead.
    const bool resumeOwed = pendingResume_.has_value();
    withdrawResume();
    state.setIsScrubbing(true);
    state.setIsResettingPlayback(false);
    state.setHasReachedEnd(false);
    wasPlayingBeforeScrub_ = isRolling() || resumeOwed;
    if (isRolling()) {
        player.pause();
        context_.mirror.relayDirect(OSCCommand::plain(OSCCommand::Case::pause));
    }
    // A shuttle ends completely, reverse play included, or the engine keeps reversing under
    // the drag; a pending resume of an earlier jump is dropped the same way.
    if (shuttle_.isShuttleActive()) shuttle_.stopJKLShuttle();
    shuttle_.claimPlayhead();
    lastLiveScrubAt_.reset();
    lastScrubSeekFrame_ = -1;
}

void ScrubController::scrubChanged(double frame) {
    const std::chrono::nanoseconds now = appClock().now();
    if (lastLiveScrubAt_ && now - *lastLiveScrubAt_ < kLiveScrubMinInterval) return;
    const std::int64_t target = targetFrame(frame);
    if (target == lastScrubSeekFrame_) return;
    lastLiveScrubAt_ = now;
    lastScrubSeekFrame_ = target;
    seek(target);
}

void ScrubController::scrubEnded(double frame) {
    const std::int64_t target = targetFrame(frame);
    if (target != lastScrubSeekFrame_) {
        lastScrubSeekFrame_ = target;
        seek(target);
    }
    context_.state.setIsScrubbing(false);
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const double fps = row ? readoutFrameRate(row->fileInfo.frameRate) : 1.0;
    context_.mirror.relayDirect(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, double(target) / fps));
    if (wasPlayingBeforeScrub_) {
        QPointer<ScrubController> self(this);
        pendingResume_ = appScheduler().schedule(kResumeDelay, [self] {
            if (!self) return;
            self->pendingResume_.reset();
            self->resume();
        });
    }
    wasPlayingBeforeScrub_ = false;
}

std::int64_t ScrubController::targetFrame(double frame) const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const std::int64_t last = row ? std::max<std::int64_t>(row->fileInfo.totalFrames - 1, 0) : 0;
    if (std::isnan(frame)) return 0;
    // Truncated, as the bar hands whole frames; a wild value lands on an end of the clip.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::clamp(frame, 0.0, double(last))), 0, last);
}

void ScrubController::seek(std::int64_t frame) {
    // seekToFrame is the gated seek: it hands on a pending start gate of the mirror first,
    // and refreshes the published state when the engine takes the seek.
    if (context_.player.playerRef() != nullptr) context_.player.seekToFrame(frame);
}

void ScrubController::withdrawResume() {
    if (pendingResume_) appScheduler().cancel(*pendingResume_);
    pendingResume_.reset();
}

void ScrubController::resume() {
    if (context_.state.isScrubbing()) return;
    context_.mirror.relayGatedPlayForLocalResume();
    context_.player.play();
}

bool ScrubController::isRolling() const { return context_.player.isPlaying() && !context_.player.isPaused(); }

}  // namespace orvelo
