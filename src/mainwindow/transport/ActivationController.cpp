/*
 * Turns the activation of a row into a cue. divertedBeforeCue() first settles the rows that need
 * no cue here; for the others handleDoubleClick() makes the row current, asks for its first frame
 * and, with autoplay on load, reserves a start. The outcome reaches finishCue(), which applies the
 * settings, places the playhead, plans the follow target's pre-roll and schedules the reserved
 * start.
 */
#include "mainwindow/transport/ActivationController.h"

#include <QPointer>

#include <chrono>
#include <memory>

#include "log/Log.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FirstFrameCue.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace orvelo {

ActivationController::ActivationController(TransportContext context, FollowTargetPreloader& preloader,
                                           RelocationPresenter relocation, QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader), relocation_(std::move(relocation)) {}

void ActivationController::activateSelectedClip() {
    const int selected = context_.playlist.selectedIndex();
    if (context_.playlist.namesRow(selected)) handleDoubleClick(selected);
}

// The order of the checks matters: a folder is settled before its file is looked at, and the
// mirror is asked last, so that a row refused or redirected further up is not relayed.
bool ActivationController::divertedBeforeCue(int index) {
    PlaylistManager& playlist = context_.playlist;
    const PlaylistItem& row = playlist.items()[index];
    if (row.isFolder()) {
        playlist.toggleFolderCollapsed(row.id);
        return true;
    }
    if (!row.isAvailable()) {
        relocateClip({playlist, context_.project, context_.syncEngine, context_.mirror, relocation_}, index, nullptr);
        return true;
    }
    if (refuseUnplayableCue(context_.player, row)) return true;
    if (row.isAttachedAudio()) {
        // The parent goes through handleDoubleClick() and all of these checks itself. An attached
        // row for which no parent is found goes on like a row of its own.
        if (const std::optional<int> parent = playlist.attachParentIndex(index)) {
            handleDoubleClick(*parent);
            return true;
        }
    }
    const std::optional<int> clipNumber = clipOnlyIndex(playlist, index);
    // A row without a clip number cannot be named in the command, so it is cued here.
    return clipNumber &&
           context_.mirror.interceptTransport(OSCCommand::withInteger(OSCCommand::Case::loadIndex, *clipNumber));
}

void ActivationController::handleDoubleClick(int index) {
    PlaylistManager& playlist = context_.playlist;
    if (!playlist.namesRow(index) || divertedBeforeCue(index)) return;
    // A copy, because the cue's callback needs the row after this call, when the list may have
    // changed.
    const PlaylistItem row = playlist.items()[index];
    VideoPlayer& player = context_.player;

    if (context_.syncEngine.isPairedBackup()) context_.mirror.setFollowBlocked(std::nullopt);
    log::line("DOUBLE-CLICK",
              "Double-clicked on " + row.displayName.toStdString() + " at index " + std::to_string(index));
    context_.state.setCppHandledTransition(index);
    playlist.activateItem(index);
    log::line("DOUBLE-CLICK", "Preloading and showing first frame for instant playback");

    const bool autoPlay = context_.settings.autoPlayOnLoad.value();
    QPointer<ActivationController> self(this);
    // The start is reserved now, so that a pause or restart pressed before the cue is done
    // still wins over it.
    auto start = std::make_shared<std::optional<std::uint64_t>>();
    // The callback gets the shared holder and not its value: the reservation is made only once the
    // cue is accepted, further down, and is read when the outcome arrives. The row's startInBlack
    // counts only without autoplay.
    const bool accepted =
        cueFirstFrame(player, playlist, row, row.startInBlack && !autoPlay, [self, row, start](bool cued) {
            if (self) self->finishCue(row, cued, *start);
        });
    if (!accepted) log::error("DOUBLE-CLICK", "Failed to preload first frame");
    if (accepted && autoPlay) *start = player.reserveStart();
}

void ActivationController::finishCue(const PlaylistItem& row, bool cued, std::optional<std::uint64_t> start) {
    if (!cued) {
        // Claims the reservation without scheduling anything, so a failed cue does not leave it
        // open.
        if (start) context_.player.claimStart(*start);
        log::error("DOUBLE-CLICK", "Failed to preload first frame");
        return;
    }
    VideoPlayer& player = context_.player;
    const PlaylistManager& playlist = context_.playlist;
    log::line("DOUBLE-CLICK", "Successfully preloaded first frame - ready for instant playback");
    log::line("DOUBLE-CLICK", log::format("Applying clip settings - Loop: %s, Autoplay: %s", trueFalse(row.isLooping),
                                          trueFalse(row.autoplayNext)));
    pushCueSettings(player, row);
    // The playhead stands where the row is parked, so that a start goes on from the parked
    // frame instead of seeking to it again.
    context_.state.setScrubFrame(double(cueFrame(row)));

    // The follow target is looked up from the row that is current at this point, not from the
    // copy.
    if (playlist.followTargetIndex(playlist.currentIndex())) {
        log::line("DOUBLE-CLICK", "Auto mode enabled, preloading follow target");
        preloader_.schedulePreRoll(kFollowTargetPreRollDelay);
    }
    // Without autoplay on load there is no reservation, and the row stays parked.
    if (start) scheduleStartAtFrame(player, cueFrame(row), kAutomaticStartDelay, *start);
}

}  // namespace orvelo
