/*
 * Moves the playlist to a neighbouring row and parks the engine on that row's cue frame, or
 * restarts the current clip at its IN. Both directions run through navigate(), which moves the
 * playlist and asks for the cue; finishNavigation() continues once the outcome is known. A
 * successful cue gets its settings, its automatic start and a pre-roll of the follow target, while
 * a failed one falls back to the standard load. The view state marks the transition meanwhile, so
 * its flags have to be set before the move and taken back when the move fails.
 */
#include "mainwindow/transport/ClipNavigator.h"

#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <memory>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FirstFrameCue.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kEndOfNavigationDelay{500};

}  // namespace

// What differs between the two directions, so that navigate() can serve both. It is filled by
// position in goToNextClip() and goToPreviousClip(), so a change in the order of the fields must
// be made there too.
struct ClipNavigator::Direction {
    OSCCommand::Case command;
    const char* tag;
    const char* name;
    const char* itemWord;  // "next" or "previous", as the log lines name the move
    // Looks up the row a move would reach without moving; none means there is no such row.
    std::optional<int> (PlaylistManager::*targetAfter)(int) const;
    bool (PlaylistManager::*move)();
    // The next move starts from a clean slate; the previous one leaves an error message up.
    bool clearsErrorMessage;
};

ClipNavigator::ClipNavigator(TransportContext context, ClipLoader& loader, FollowTargetPreloader& preloader,
                             PlayPauseController& playPause, QObject* parent)
    : QObject(parent), context_(context), loader_(loader), preloader_(preloader), playPause_(playPause) {}

void ClipNavigator::goToNextClip() {
    navigate({OSCCommand::Case::clipNext, "NEXT-CLIP", "goToNextClip", "next", &PlaylistManager::nextClipIndex,
              &PlaylistManager::goToNextItem, true});
}

void ClipNavigator::goToPreviousClip() {
    navigate({OSCCommand::Case::clipPrev, "PREV-CLIP", "goToPreviousClip", "previous",
              &PlaylistManager::previousClipIndex, &PlaylistManager::goToPreviousItem, false});
}

// With IN at 50, a playhead on 50 goes to the previous clip and one on 51 restarts this one. At or
// before IN with no previous clip, the press does nothing.
void ClipNavigator::handlePreviousButton() {
    const std::int64_t in = trimInPosition(context_.playlist.currentItem());
    if (context_.state.roundedScrubFrame() <= in) {
        if (context_.playlist.previousClipIndex(context_.playlist.currentIndex())) goToPreviousClip();
        return;
    }
    restartAtIn();
}

void ClipNavigator::restartAtIn() {
    VideoPlayer& player = context_.player;
    PlaylistViewState& state = context_.state;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const std::int64_t in = trimInPosition(row);
    // Playback is paused before the playhead is set, and the scrub position is set before the
    // seek, so the view state already holds IN when the engine is asked to go there.
    playPause_.pauseIfPlaying();
    state.setHasReachedEnd(false);
    state.setScrubFrame(double(in));
    const std::int64_t target = row ? inSeekFrame(*row) : 0;
    if (row && row->startInBlack)
        player.seekToFrameInBlack(target);
    else
        player.seekToFrame(target);
}

void ClipNavigator::navigate(const Direction& direction) {
    // When the mirror takes the command over, nothing is changed here.
    if (context_.mirror.interceptTransport(OSCCommand::plain(direction.command))) return;
    PlaylistManager& playlist = context_.playlist;
    PlaylistViewState& state = context_.state;
    VideoPlayer& player = context_.player;
    const char* tag = direction.tag;
    // Refused before the move, so that the current row stays the clip that is on air.
    if (const std::optional<int> target = (playlist.*direction.targetAfter)(playlist.currentIndex());
        target && refuseUnplayableCue(player, playlist.items()[*target]))
        return;
    log::line(tag, log::format("=== START %s ===", direction.name));
    log::line(tag, log::format("Current playbackState.currentTime: %f", player.playbackState().currentTime));
    if (direction.clearsErrorMessage) player.setErrorMessage(std::nullopt);
    state.setIsResettingPlayback(true);
    state.setScrubFrame(0);
    log::line(tag, "Set isResettingPlayback = true");

    // Recorded before the move so that it already stands while the playlist changes its current
    // row; a failed move clears it again.
    state.setCppHandledTransition((playlist.*direction.targetAfter)(playlist.currentIndex()));
    if (!(playlist.*direction.move)()) {
        state.setCppHandledTransition(std::nullopt);
        // Nothing moved: the readouts must show the clip that goes on playing.
        state.setIsResettingPlayback(false);
        log::error(tag, log::format("Failed to move to %s item", direction.itemWord));
        return;
    }
    log::line(tag,
              log::format("Successfully moved to %s item, preloading and showing first frame...", direction.itemWord));
    const std::optional<PlaylistItem> current = playlist.currentItem();
    if (!current) return;
    const PlaylistItem& row = *current;
    log::line(tag, "Calling preloadAndShowFirstFrame for: " + QFileInfo(row.filePath()).fileName().toStdString());

    const bool autoPlay = context_.settings.autoPlayOnLoad.value();
    QPointer<ClipNavigator> self(this);
    // Reserved with the cue, so that a transport command pressed before it is done wins.
    auto start = std::make_shared<std::optional<std::uint64_t>>();
    // The callback outlives this call, so it holds its own copies of the direction and the row. It
    // shares the start slot and reads it only when it runs, which lets the reservation made below
    // still reach it. With auto-play on, a start-in-black row is not cued black, as it is about to
    // play.
    const bool accepted =
        cueFirstFrame(player, playlist, row, row.startInBlack && !autoPlay, [self, direction, row, start](bool cued) {
            if (self) self->finishNavigation(direction, row, cued, *start);
        });
    // A cue turned down at once takes the same fallback as one that fails later; no start has been
    // reserved yet.
    if (!accepted) {
        finishNavigation(direction, row, false, std::nullopt);
        return;
    }
    if (autoPlay) *start = player.reserveStart();
}

void ClipNavigator::finishNavigation(const Direction& direction, const PlaylistItem& row, bool cued,
                                     std::optional<std::uint64_t> start) {
    PlaylistViewState& state = context_.state;
    VideoPlayer& player = context_.player;
    const PlaylistManager& playlist = context_.playlist;
    const char* tag = direction.tag;
    if (!cued) {
        // The start reserved with the cue is claimed but not scheduled, because the standard load
        // reserves its own when auto-play is on.
        if (start) player.claimStart(*start);
        log::warning(tag, "Failed to preload first frame, falling back to standard load");
        state.setCppHandledTransition(std::nullopt);
        QPointer<ClipLoader> loader(&loader_);
        // Queued, so the load begins from the event loop after the cue's callback has returned.
        // The call is dropped if the navigator is gone by then, and the pointer covers the loader.
        QMetaObject::invokeMethod(
            this,
            [loader] {
                if (loader) loader->loadCurrentItem(false);
            },
            Qt::QueuedConnection);
        return;
    }
    log::line(tag, "Successfully preloaded first frame - ready for instant playback");
    log::line(tag, log::format("playbackState.currentTime after preload: %f", player.playbackState().currentTime));
    log::line(tag, log::format("Applying clip settings - Loop: %s, Autoplay: %s", trueFalse(row.isLooping),
                               trueFalse(row.autoplayNext)));
    // The settings wait for a successful cue, so that they are not applied to the clip the engine
    // held before.
    pushCueSettings(player, row);

    if (start) scheduleStartAtFrame(player, cueFrame(row), kAutomaticStartDelay, *start);
    QPointer<ClipNavigator> self(this);
    const bool isNext = direction.command == OSCCommand::Case::clipNext;
    // The resetting flag stays up for another half second after the cue. Both directions then
    // clear it; the next move also logs its end.
    appScheduler().schedule(kEndOfNavigationDelay, [self, isNext] {
        if (!self) return;
        if (isNext) {
            self->endNextClipNavigation();
        } else {
            self->context_.state.setIsResettingPlayback(false);
        }
    });
    // The current row is now the one just reached, so this asks what follows it, and the pre-roll
    // is scheduled for that new target.
    if (playlist.followTargetIndex(playlist.currentIndex())) {
        log::line(tag, "Re-preloading auto-follow target after manual navigation");
        preloader_.schedulePreRoll(kFollowTargetPreRollDelay);
    }
}

void ClipNavigator::endNextClipNavigation() {
    context_.state.setIsResettingPlayback(false);
    log::line("NEXT-CLIP", "=== END goToNextClip ===");
}

}  // namespace orvelo
