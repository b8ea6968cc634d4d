/*
 * Turns one toggle into a pause or a start and carries the start through to the player. The toggle
 * is offered to the mirror, then ends a shuttle, and only then reads the rolling state that
 * decides what happens locally. A start waits for clip work in flight, then either resumes the
 * loaded clip or cues the row again. Delayed starts carry a reservation number that must be
 * claimed before playing, and one whose claim fails is dropped. Callbacks hold the controller or
 * the player weakly, since they may run after it is gone.
 */
#include "mainwindow/transport/PlayPauseController.h"

#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <memory>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FirstFrameCue.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/MediaPaths.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kRecuePlayDelay{100};

std::string fileNameOf(const PlaylistItem& row) { return QFileInfo(row.filePath()).fileName().toStdString(); }

}  // namespace

PlayPauseController::PlayPauseController(TransportContext context, ShuttleController& shuttle,
                                         FollowTargetPreloader& preloader, QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle), preloader_(preloader) {}

bool PlayPauseController::isRolling() const {
    const VideoPlayer& player = context_.player;
    return (player.isPlaying() && !player.isPaused()) || player.isStartPending();
}

void PlayPauseController::pauseIfPlaying() {
    // A start still on its way was asked for earlier: this later command wins over it.
    context_.player.withdrawStart();
    // Asked of the engine itself, which pauses only a clip that rolls: the published state
    // can still read stopped just after a start went through, and a seek made then would
    // land in a clip that goes on playing.
    context_.player.pause();
}

bool PlayPauseController::playerHasLoaded(const PlaylistItem& row) const {
    const std::optional<QString> loaded = loadedMediaPath(context_.player);
    return loaded && isSameMediaFile(*loaded, row.filePath());
}

void PlayPauseController::togglePlayPause() {
    PlaylistViewState& state = context_.state;
    VideoPlayer& player = context_.player;
    // Read before the shuttle is touched, as it decides whether the mirror is offered a pause or a
    // play.
    const bool playing = isRolling();
    if (!playing) shuttle_.endShuttleBeforePlayRelay();
    const auto command = OSCCommand::plain(playing ? OSCCommand::Case::pause : OSCCommand::Case::play);
    // When the mirror takes the command, nothing below runs, so the end flag and the relay flag
    // stay as they are.
    if (context_.mirror.interceptTransport(command)) return;

    state.setShuttleEndedForPlayRelay(false);
    shuttle_.claimPlayhead();
    log::line("TRANSPORT", "=== togglePlayPause called ===");
    log::line("TRANSPORT", log::format("Current state - isPlaying: %s, isPaused: %s", trueFalse(player.isPlaying()),
                                       trueFalse(player.isPaused())));
    // Saved before it is cleared: start() needs it to know that playback must begin again from IN.
    const bool wasAtEnd = state.hasReachedEnd();
    state.setHasReachedEnd(false);
    endShuttleForToggle();
    if (state.isResettingPlayback()) {
        log::line("TRANSPORT", "Clearing reset playback flag");
        state.setIsResettingPlayback(false);
    }

    // Asked again instead of reusing the earlier answer, which dates from before the shuttle was
    // ended.
    if (isRolling()) {
        log::line("TRANSPORT", "Currently playing - pausing...");
        // A second toggle while a start is on its way cancels that start.
        player.withdrawStart();
        player.pause();
    } else {
        log::line("TRANSPORT", "Not playing - starting playback...");
        if (const std::optional<PlaylistItem> row = context_.playlist.currentItem()) {
            start(*row, wasAtEnd);
        } else {
            log::line("TRANSPORT", "No current item to play");
        }
    }
    log::line("TRANSPORT", "=== togglePlayPause complete ===");
}

void PlayPauseController::endShuttleForToggle() {
    VideoPlayer& player = context_.player;
    // Taken before the cancel, because the relay at the end depends on how the shuttle stood on
    // entry.
    const bool wasActive = shuttle_.isShuttleActive();
    if (shuttle_.isShuttleEngaged()) {
        log::line("TRANSPORT", log::format("Cancelling active JKL shuttle (speed=%d)", context_.state.jklSpeed()));
        shuttle_.cancelShuttle();
    }
    // The rate goes back to 1 even when no shuttle was engaged, so that the clip does not start at
    // a leftover speed.
    if (player.playerRef() != nullptr) player.setPlaybackRate(1);
    // Sends the position the shuttle reached; this is relayed directly and not offered for
    // interception.
    if (wasActive)
        context_.mirror.relayDirect(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, shuttle_.currentSeconds()));
}

void PlayPauseController::start(const PlaylistItem& row, bool wasAtEnd) {
    if (context_.player.clipWorkPending()) {
        // Which file the engine holds is known once the load or cue in flight is published;
        // the row current then is the one to start.
        log::line("TRANSPORT", "Start waits for the load or cue in flight");
        QPointer<PlayPauseController> self(this);
        const std::uint64_t reservation = context_.player.reserveStart();
        context_.player.whenClipWorkSettled([self, wasAtEnd, reservation] {
            // A failed claim means that this start no longer stands, for instance after a later
            // pause, and it ends here silently.
            if (!self || !self->context_.player.claimStart(reservation)) return;
            // The row is looked up again and start() is entered from the top, so clip work begun
            // in the meantime makes it wait once more.
            if (const std::optional<PlaylistItem> current = self->context_.playlist.currentItem())
                self->start(*current, wasAtEnd);
        });
        return;
    }
    const std::optional<QString> loaded = loadedMediaPath(context_.player);
    const std::string loadedText = loaded ? loaded->toStdString() : std::string("none");
    log::line("TRANSPORT", "Expected: " + fileNameOf(row) + ", Currently loaded: " + loadedText);
    if (playerHasLoaded(row)) {
        resumeLoadedClip(row, wasAtEnd);
        return;
    }
    log::line("PLAY", "Loaded clip doesn't match selected clip, reloading...");
    log::line("PLAY", "Expected: " + fileNameOf(row) + ", Loaded: " + loadedText);
    recueAndStart(row);
}

void PlayPauseController::resumeLoadedClip(const PlaylistItem& row, bool wasAtEnd) {
    PlaylistViewState& state = context_.state;
    VideoPlayer& player = context_.player;
    log::line("TRANSPORT", "Correct clip loaded, calling play()...");
    const std::int64_t in = trimInPosition(row);
    const std::int64_t playhead = state.roundedScrubFrame();
    QPointer<PlayPauseController> self(this);
    // The row is copied into the callback, since the caller's reference may no longer be valid
    // when the player answers.
    auto retryWhenRefused = [self, row](bool started) {
        if (self) self->retryRefusedStart(row, started);
    };
    // The section includes IN and excludes OUT: with IN 100 and OUT 200, a playhead at 199 plays
    // on, while 99 or 200 goes back to 100. The end flag is tested separately because a jump to
    // the end parks the playhead at OUT − 1, which is still inside the section.
    if (wasAtEnd || playhead < in || playhead >= trimOutPosition(row)) {
        state.setScrubFrame(double(in));
        player.playFromFrame(inSeekFrame(row), retryWhenRefused);
    } else {
        player.play(retryWhenRefused);
    }
}

void PlayPauseController::retryRefusedStart(const PlaylistItem& row, bool started) {
    if (started) {
        logPlayResult(true);
        return;
    }
    // A refusal while the clip already rolls counts as success; rewinding here would throw a
    // running clip back to IN.
    if (isRolling()) {
        log::line("TRANSPORT", "play() refused — already rolling, nothing to do");
        logPlayResult(true);
        return;
    }
    log::line("TRANSPORT", "play() refused — rewinding to IN and retrying");
    context_.state.setScrubFrame(double(trimInPosition(row)));
    if (context_.player.playerRef() == nullptr) {
        logPlayResult(false);
        return;
    }
    // The second answer is only logged and does not come back to this method, so a lasting refusal
    // cannot loop.
    context_.player.playFromFrame(inSeekFrame(row), [](bool retried) { logPlayResult(retried); });
}

void PlayPauseController::logPlayResult(bool started) {
    log::line("TRANSPORT", std::string("Play result: ") + trueFalse(started));
}

void PlayPauseController::recueAndStart(const PlaylistItem& row) {
    // An unplayable row ends here, before a cue is begun or a start reserved.
    if (refuseUnplayableCue(context_.player, row)) return;
    // The re-cue keeps the engine's cue-black flag as it stands.
    QPointer<PlayPauseController> self(this);
    // Reserved with the cue, so that a pause pressed before the start is due wins.
    auto reservation = std::make_shared<std::uint64_t>(0);
    // The callback is built before the reservation number exists, so both share one cell, which is
    // filled below once the cue is accepted. The callback reads the cell when the cue has
    // finished.
    const bool accepted =
        cueFirstFrame(context_.player, context_.playlist, row, std::nullopt, [self, row, reservation](bool cued) {
            if (!self) return;
            if (cued) {
                self->startAfterRecue(row, *reservation);
            } else {
                // Claims without playing, so that a failed cue leaves no start reserved.
                self->context_.player.claimStart(*reservation);
            }
        });
    // A cue that was not accepted reserves nothing.
    if (accepted) *reservation = context_.player.reserveStart();
}

void PlayPauseController::startAfterRecue(const PlaylistItem& row, std::uint64_t reservation) {
    VideoPlayer& player = context_.player;
    // The row's settings reach the player before the delayed start, so the clip does not begin
    // with those of the previous one.
    pushCueSettings(player, row);
    const PlaylistManager& playlist = context_.playlist;
    if (playlist.followTargetIndex(playlist.currentIndex())) {
        preloader_.schedulePreRoll(kFollowTargetPreRollDelay);
    }
    QPointer<VideoPlayer> target(&player);
    // The claim is made when the delay ends, not now, so a pause within these 100 ms still cancels
    // the start. Only the player is held, so the start does not depend on this controller living
    // on.
    appScheduler().schedule(kRecuePlayDelay, [target, reservation] {
        if (target && target->claimStart(reservation)) target->play();
    });
}

}  // namespace orvelo
