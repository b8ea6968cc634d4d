// VideoPlayer: seeks and the switch to the pre-rolled clip, handed to the background worker.

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/AppTime.h"
#include "log/Log.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

// How long a seek by time keeps the state poll quiet once the engine has landed on the frame.
constexpr std::chrono::milliseconds kSeekSettle{150};

}  // namespace

std::uint64_t VideoPlayer::supersedeClipWork() {
    const std::uint64_t generation = clipWork_.supersede();
    {
        std::lock_guard lock(frameSeekMutex_);
        pendingFrameSeek_.reset();
    }
    // Every seek asked for so far belongs to the clip being replaced: none of them lands
    // for the new one, and none keeps the player reading as seeking.
    ++frameSeekTickets_;
    publish(isInternalSeeking_, false, &VideoPlayer::isInternalSeekingChanged);
    return generation;
}

bool VideoPlayer::seekToTime(double seconds) {
    if (playerRef_ == nullptr || (!isFileLoaded_ && !clipWork_.busy())) {
        log::error("SEEK", "ERROR: No clip, cannot seek");
        return false;
    }
    if (clipWork_.busy()) {
        // The frame is worked out against the clip in flight once it is published; a seek
        // or a load asked for meanwhile is newer and wins.
        const std::uint64_t ticket = frameSeekTickets_;
        const std::uint64_t generation = clipWork_.generation();
        clipWork_.whenIdle([this, seconds, ticket, generation, refusals = refusedClips_] {
            if (ticket == frameSeekTickets_ && clipWork_.isCurrent(generation) && refusals == refusedClips_)
                seekToTime(seconds);
        });
        return true;
    }
    log::line("SEEK", log::format("Seek to %.6fs requested (published %.6fs) in %s: duration %.3fs, %.3f fps, "
                                  "%lld frames",
                                  seconds, playbackState_.currentTime, fileInfo_.filename.toUtf8().constData(),
                                  fileInfo_.duration, fileInfo_.frameRate, (long long)fileInfo_.totalFrames));
    const double fps = std::max(fileInfo_.frameRate, 1.0);
    const std::int64_t frame = frameForSeekTime(seconds, fileInfo_.frameRate);
    log::line("SEEK", log::format("%.6f x %.3f + 0.5 / %.3f -> frame %lld (expected time %.6fs)", seconds, fps, fps,
                                  (long long)frame, double(frame) / fps));
    hasTriggeredEnd_ = false;
    return requestFrameSeek(frame, false, fps);
}

bool VideoPlayer::seekToFrame(std::int64_t frame) { return requestFrameSeek(frame, false, std::nullopt); }

bool VideoPlayer::seekToFrameInBlack(std::int64_t frame) { return requestFrameSeek(frame, true, std::nullopt); }

bool VideoPlayer::requestFrameSeek(std::int64_t frame, bool inBlack, std::optional<double> settleFps) {
    // Without a clip, loaded or on its way, there is nothing to seek in: said at once.
    if (playerRef_ == nullptr || (!isFileLoaded_ && !clipWork_.busy())) return false;
    PendingFrameSeek seek{frame,
                          inBlack,
                          services_.syncMirror.takePendingSeekGateNs(),
                          settleFps,
                          clipWork_.generation(),
                          ++frameSeekTickets_};
    bool waiting = false;
    {
        std::lock_guard lock(frameSeekMutex_);
        // The slot is filled only while the work that takes it is queued and not begun.
        waiting = pendingFrameSeek_.has_value();
        // A start instant handed on with the seek it replaces still applies to the landing.
        if (waiting && seek.seekGateNs == 0) seek.seekGateNs = pendingFrameSeek_->seekGateNs;
        pendingFrameSeek_ = seek;
    }
    if (waiting) log::line("SEEK", log::format("Seek to frame %lld replaces the one not yet begun", (long long)frame));
    publish(isInternalSeeking_, true, &VideoPlayer::isInternalSeekingChanged);
    if (!waiting) {
        orvelo_player* const handle = playerRef_;
        clipWork_.submit([this, handle] { return runFrameSeek(handle); });
    }
    return true;
}

ClipWorker::Finish VideoPlayer::runFrameSeek(orvelo_player* handle) {
    std::optional<PendingFrameSeek> seek;
    {
        std::lock_guard lock(frameSeekMutex_);
        seek.swap(pendingFrameSeek_);
    }
    // A load or cue emptied the slot after this work began.
    if (!seek) return {};
    if (seek->seekGateNs != 0) player_arm_start_gate_after_seek(handle, seek->seekGateNs);
    // Set here, it goes to the extract of this seek and not to that of work before it.
    if (seek->inBlack) player_set_cue_black_on_next_extract(handle, true);
    // The engine returns once the reader has the sought frame ready.
    const std::int64_t startNs = player_clock_now_ns();
    const bool landed = player_seek_to_frame(handle, seek->frame);
    const std::int64_t tookNs = player_clock_now_ns() - startNs;
    return [this, asked = *seek, landed, tookNs] { finishFrameSeek(asked, landed, tookNs); };
}

void VideoPlayer::finishFrameSeek(const PendingFrameSeek& seek, bool landed, std::int64_t tookNs) {
    if (landed) seekDurations_.add(tookNs);
    if (!clipWork_.isCurrent(seek.generation)) {
        log::line("SEEK", "Dropping the result of a seek superseded by a newer load or cue");
        return;
    }
    (landed ? log::line : log::error)(
        "SEEK", log::format("Seek to frame %lld %s", (long long)seek.frame, landed ? "accepted" : "failed"));
    // A newer seek is on its way: the player reads as seeking until that one lands.
    if (seek.ticket != frameSeekTickets_) return;
    if (landed && seek.settleFps) {
        QPointer<VideoPlayer> self(this);
        appScheduler().schedule(kSeekSettle, [self, ticket = seek.ticket, frame = seek.frame, fps = *seek.settleFps] {
            if (self) self->settleSeek(ticket, frame, fps);
        });
        return;
    }
    publish(isInternalSeeking_, false, &VideoPlayer::isInternalSeekingChanged);
    updatePlaybackState();
    emit seekLanded();
}

void VideoPlayer::settleSeek(std::uint64_t ticket, std::int64_t frame, double fps) {
    if (ticket != frameSeekTickets_) return;
    publish(isInternalSeeking_, false, &VideoPlayer::isInternalSeekingChanged);
    updatePlaybackState();
    emit seekLanded();
    const double expected = double(frame) / fps;
    const double drift = playbackState_.currentTime - expected;
    const std::int64_t frameDrift = playbackState_.currentFrame - frame;
    log::line("SEEK", log::format("Settled: expected %.6fs, published %.6fs at frame %lld; drift %.6fs (%lld frames)",
                                  expected, playbackState_.currentTime, (long long)playbackState_.currentFrame, drift,
                                  (long long)frameDrift));
    if (std::llabs(frameDrift) >= 1) {
        log::line("SEEK", "WARNING: the published position is a frame or more from the seek target");
    } else {
        log::line("SEEK", "Seek landed on its frame");
    }
}

bool VideoPlayer::switchToNextVideo(SwitchDone done) {
    if (playerRef_ == nullptr) return false;
    orvelo_player* const handle = playerRef_;
    const std::uint64_t generation = clipWork_.generation();
    clipWork_.submit([this, handle, generation, done = std::move(done)]() -> ClipWorker::Finish {
        const bool switched = player_switch_to_next_video(handle);
        return [this, generation, switched, done] { finishSwitch(generation, switched, done); };
    });
    return true;
}

void VideoPlayer::finishSwitch(std::uint64_t generation, bool switched, const SwitchDone& done) {
    if (!clipWork_.isCurrent(generation)) {
        log::line("SWITCH", "Dropping the result of a switch superseded by a newer load or cue");
        return;
    }
    if (switched) {
        // The new clip's end must be reported again.
        hasTriggeredEnd_ = false;
        // Until now the published information still described the clip that ended, while the
        // engine's path already names the new one: it would pass for the new row's reading.
        updateFileInfo();
    }
    if (done) done(switched);
}

}  // namespace orvelo
