// VideoPlayer: play with its start-gate choice, pause and the forward rate.

#include <algorithm>
#include <string>

#include "log/Log.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "player/VideoPlayerRules.h"
#include "settings/AppSettings.h"
#include "sync/SyncClock.h"
#include "sync/SyncMirror.h"
#include "sync/SyncTimeBase.h"

namespace orvelo {
namespace {

// The grid and the shortest lead, in milliseconds, for a start that no peer has agreed an instant
// for.
constexpr int kQuantizedGridMs = 500;
constexpr int kQuantizedMinLeadMs = 100;

}  // namespace

// Reads the wall clock and SyncClock back to back, so that the pair describes nearly the same
// moment. The gate is in SyncClock time: takePlayGate subtracts SyncClock::nowNs() from it to log
// how far ahead it lies.
std::int64_t VideoPlayer::quantizedWallGateNs(int gridMs, int minLeadMs) {
    return quantizedGateNs(wallClockNowNs(), SyncClock::nowNs(), gridMs, minLeadMs);
}

bool VideoPlayer::play(PlayDone done) { return requestPlay(std::nullopt, std::move(done)); }

bool VideoPlayer::playFromFrame(std::int64_t frame, PlayDone done) { return requestPlay(frame, std::move(done)); }

// Shared by play() and playFromFrame(); without a frame the seek is skipped. A return of true only
// means the request was accepted: whether playback started is told later through `done`.
bool VideoPlayer::requestPlay(std::optional<std::int64_t> fromFrame, PlayDone done) {
    startPending_ = true;
    if (playerRef_ != nullptr && clipWork_.busy()) {
        // Whether there is a clip to play is known once the load or cue in flight is published.
        log::line("PLAY", "play() waits for the load or cue in flight");
        // The refusal count is captured by value now and compared once the worker is idle. If it
        // went from 3 to 4 meanwhile, the awaited clip was refused, and the play ends with
        // done(false) rather than starting whatever was there before. With the count unchanged,
        // the request runs again from the top and meets every check anew.
        clipWork_.whenIdle([this, fromFrame, done = std::move(done), refusals = refusedClips_] {
            if (refusals == refusedClips_) {
                requestPlay(fromFrame, done);
                return;
            }
            log::line("PLAY", "Dropping a play asked for a clip the engine refused");
            startPending_ = false;
            if (done) done(false);
        });
        return true;
    }
    log::line("PLAY", "=== VideoPlayer.play() called ===");
    log::line("PLAY", std::string("playerRef: ") + (playerRef_ != nullptr ? "valid" : "nil"));
    log::line("PLAY", std::string("isFileLoaded: ") + trueFalse(isFileLoaded_));
    log::line("PLAY", std::string("isAJADeviceReady: ") + trueFalse(isAJADeviceReady_));
    if (playerRef_ == nullptr || !isFileLoaded_) {
        log::error("PLAY", "ERROR: Cannot play - no file loaded");
        setErrorMessage(QStringLiteral("Cannot play: file not loaded"));
        startPending_ = false;
        if (done) done(false);
        return false;
    }

    // The gates are taken now, on the main thread, where the mirror keeps them.
    const std::int64_t seekGate = fromFrame ? services_.syncMirror.takePendingSeekGateNs() : 0;
    // Reached only after the checks above, so a refused play leaves the mirror's pending instants
    // untaken.
    const PlayGate gate = takePlayGate();
    // The worker gets its own copy of the handle, and the generation lets finishPlay tell whether
    // a newer load or cue has overtaken this play.
    orvelo_player* const handle = playerRef_;
    const std::uint64_t generation = clipWork_.generation();
    log::line("PLAY", "Calling player_play()...");
    clipWork_.submit(
        [this, handle, generation, fromFrame, seekGate, gate, done = std::move(done)]() -> ClipWorker::Finish {
            bool started = true;
            if (fromFrame) {
                // Armed before the seek is issued; 0 means that no seek instant was pending.
                if (seekGate != 0) player_arm_start_gate_after_seek(handle, seekGate);
                started = player_seek_to_frame(handle, *fromFrame);
            }
            // A failed seek skips both the play gate and the start, and its false travels on to
            // finishPlay. The gate has to be armed before player_play, which would otherwise start
            // without it.
            if (started) {
                if (gate.kind == PlayGate::Kind::hold) player_arm_start_gate_hold(handle);
                if (gate.kind == PlayGate::Kind::instant) player_arm_start_gate(handle, gate.instantNs);
                started = player_play(handle);
            }
            return [this, generation, started, done] { finishPlay(generation, started, done); };
        });
    return true;
}

// Hands out a ticket for a start to be made later. A newer reservation replaces the older one, and
// the clip generation is noted so that a load or cue in between voids the ticket.
std::uint64_t VideoPlayer::reserveStart() {
    reservedStart_ = ++startReservations_;
    reservedStartGeneration_ = clipWork_.generation();
    return reservedStart_;
}

// Redeems a ticket at most once. If 5 and then 6 were reserved, claimStart(5) is refused and
// leaves 6 standing; claimStart(6) then succeeds, and a second claim of 6 fails.
bool VideoPlayer::claimStart(std::uint64_t reservation) {
    // Judged before the next line clears the reservation, because isStartReserved() reads the same
    // field.
    const bool wanted = reservation == reservedStart_ && isStartReserved();
    if (reservation == reservedStart_) reservedStart_ = 0;
    if (!wanted) log::line("PLAY", "Dropping a start that a later transport command or cue overrode");
    return wanted;
}

// Zero stands for no reservation, so a ticket already handed out fails when it is claimed. The
// ticket counter is left alone, which keeps old numbers from being reused.
void VideoPlayer::withdrawStart() {
    if (isStartReserved()) log::line("PLAY", "A transport command withdraws the start on its way");
    reservedStart_ = 0;
}

bool VideoPlayer::isStartReserved() const {
    return reservedStart_ != 0 && reservedStartGeneration_ == clipWork_.generation();
}

VideoPlayer::PlayGate VideoPlayer::takePlayGate() {
    // A start instant agreed with the peer beats a quantised start; each is used once.
    if (const std::int64_t syncGate = services_.syncMirror.takePendingPlayGateNs(); syncGate != 0) {
        // The hold value is a marker and not a time, so it must be sorted out before the number is
        // taken as an instant.
        if (syncGate == SyncMirror::kHoldGate) return {PlayGate::Kind::hold, 0};
        return {PlayGate::Kind::instant, syncGate};
    }
    if (services_.settings.quantizedPlayStart.value()) {
        const std::int64_t gate = quantizedWallGateNs(kQuantizedGridMs, kQuantizedMinLeadMs);
        const double aheadMs = double(gate - SyncClock::nowNs()) / 1'000'000.0;
        log::line("PLAY", log::format("quantized start armed (+%.0f ms)", aheadMs));
        return {PlayGate::Kind::instant, gate};
    }
    return {};
}

// Last step of a play. The result of an overtaken play is dropped before it can touch the playback
// state or call `done`.
void VideoPlayer::finishPlay(std::uint64_t generation, bool started, const PlayDone& done) {
    startPending_ = false;
    if (!clipWork_.isCurrent(generation)) {
        log::line("PLAY", "Dropping the result of a play superseded by a newer load or cue");
        return;
    }
    log::line("PLAY", std::string("player_play() result: ") + trueFalse(started));
    if (!started) {
        log::error("PLAY", "Failed to start playback");
    } else {
        hasTriggeredEnd_ = false;
        startUpdates();
        log::line("PLAY", "Started playback updates");
    }
    if (done) done(started);
}

// With the worker idle the engine is called directly and its own answer is returned; a queued
// pause returns true for having been accepted.
bool VideoPlayer::pause() {
    if (playerRef_ == nullptr) return false;
    // After a start or seek still on its way, not before it: on the worker, in order, so that
    // a seek handed over after this pause does not land while the clip still rolls.
    if (clipWork_.busy()) {
        orvelo_player* const handle = playerRef_;
        clipWork_.submit([handle]() -> ClipWorker::Finish {
            player_pause(handle);
            return {};
        });
        return true;
    }
    return player_pause(playerRef_);
}

// The shadow keeps the rate as it was asked for, before the conversion for the engine. Without a
// player neither is touched.
void VideoPlayer::setPlaybackRate(int rate) {
    if (playerRef_ == nullptr) return;
    shuttleRateShadow_ = rate;
    player_set_playback_rate(playerRef_, toEngineInt32(rate));
}

}  // namespace orvelo
