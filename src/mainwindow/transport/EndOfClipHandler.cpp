/*
 * Carries playback from a clip that has ended to the row that follows it. handleVideoEnded copies
 * the current row, schedules the end marker and queues advance, which either accepts a switch the
 * engine has already made or asks for one. The answer reaches finishSwitch, which ends in
 * completeAdvance or in a delayed load through the fallback loader. The playlist's current index
 * is the shared state: it has to move before the web renderers, the row settings and the next
 * pre-roll, since these read it. Delayed and queued steps hold guarded pointers, so they do
 * nothing once their object is gone.
 */
#include "mainwindow/transport/EndOfClipHandler.h"

#include <QPointer>
#include <QThread>

#include <chrono>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/CurrentItemFileInfo.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
// Long enough for a prompt switch to move the index first; scheduleEndMarker then sees another row
// and leaves the end flag alone.
constexpr milliseconds kEndMarkerDelay{66};
// Counted from the index move in finishSwitch, so the loader finds the new row already current.
constexpr milliseconds kFallbackLoadDelay{100};
constexpr milliseconds kBlackArrivalDelay{30};
// Counted from the end of an advance; the follow target is looked up again when the delay runs
// out.
constexpr milliseconds kNextHopDelay{200};

constexpr const char* kTag = "CALLBACK";

std::string threadDescription() { return log::format("%p", static_cast<void*>(QThread::currentThread())); }

// The last path component, to compare with a row's filename: "/media/show/a.mov" gives "a.mov".
// Empty parts are skipped, so a trailing slash does not yield an empty name.
std::string engineFileName(const VideoPlayer& player) {
    const std::optional<QString> path = player.getCurrentFilePath();
    if (!path) return "unknown";
    const QStringList parts = path->split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? "unknown" : parts.last().toStdString();
}

// Used for log text only. A row with both follow flags set is reported as FIRST.
const char* followKind(const PlaylistItem& row) { return row.autoplayFirst ? "FIRST" : "NEXT"; }

}  // namespace

EndOfClipHandler::EndOfClipHandler(TransportContext context, FollowTargetPreloader& preloader,
                                   ShuttleController& shuttle, QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader), shuttle_(shuttle) {}

// Decides from a copy of the ended row whether anything follows. The shuttle reset and the end
// marker come before the early returns, so they also happen for rows that loop or simply stop.
void EndOfClipHandler::handleVideoEnded() {
    QPointer<EndOfClipHandler> self(this);
    // Queued to the same object as the advance below, and Qt delivers such calls in posting order,
    // so the shuttle is forgotten before the next row is set up.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->shuttle_.forgetShuttle();
        },
        Qt::QueuedConnection);

    const PlaylistManager& playlist = context_.playlist;
    const std::optional<PlaylistItem> ended = playlist.currentItem();
    // Without a current row the id is null and matches no row that has a real one, but the delayed
    // file information update still runs.
    scheduleEndMarker(ended ? ended->id : QUuid());

    log::line(kTag, "PlaylistView:602 - Video ended callback fired on thread: " + threadDescription());
    const std::string engineName = engineFileName(context_.player);
    if (!ended) {
        log::error(kTag, "PlaylistView:607 - ERROR: No current item in video ended callback");
        return;
    }
    const PlaylistItem& row = *ended;
    const int index = playlist.currentIndex();
    log::line(kTag, "PlaylistView:611 - Video ended for file comparison:");
    log::line(kTag, "PlaylistView:612 - GUI current item: " + row.filename.toStdString());
    log::line(kTag, "PlaylistView:613 - C++ reported file: " + engineName);
    log::line(kTag, log::format("PlaylistView:614 - Current item settings: autoplayNext=%s, isLooping=%s",
                                trueFalse(row.autoplayNext), trueFalse(row.isLooping)));
    log::line(kTag, log::format("PlaylistView:615 - Playlist state: currentIndex=%d, hasNextItem=%s", index,
                                trueFalse(playlist.nextClipIndex(index).has_value())));

    // Looping wins over both follow flags: a row with isLooping and autoplayNext set stays where
    // it is. Without looping, either follow flag is enough to go on.
    if (row.isLooping || !(row.autoplayNext || row.autoplayFirst)) {
        log::line(kTag, log::format("Not processing autoplay - autoplayNext: %s, isLooping: %s",
                                    trueFalse(row.autoplayNext), trueFalse(row.isLooping)));
        return;
    }
    log::line(kTag, log::format("Processing auto-follow (%s)", followKind(row)));
    // The engine may have changed clips before reporting the end. If the ended row is "a.mov" and
    // the engine already names "b.mov", the switch is done and only the playlist has to catch up.
    const bool engineSwitched = engineName != row.filename.toStdString();
    log::line(kTag, log::format("C++ seamless switch detected: %s", trueFalse(engineSwitched)));

    // Runs from the event loop after this callback has returned. The row is captured by value, so
    // edits made in between do not change what the advance is told about the ended clip.
    QMetaObject::invokeMethod(
        this,
        [self, row, engineSwitched] {
            if (self) self->advance(row, engineSwitched);
        },
        Qt::QueuedConnection);
}

void EndOfClipHandler::scheduleEndMarker(const QUuid& endedRowID) {
    QPointer<EndOfClipHandler> self(this);
    // The id is compared when the delay ends, not now, because the advance may have changed the
    // current row by then. The file information is updated for whichever row is current, marked or
    // not.
    appScheduler().schedule(kEndMarkerDelay, [self, endedRowID] {
        if (!self) return;
        const std::optional<PlaylistItem> current = self->context_.playlist.currentItem();
        // After a switch or a start-in-black arrival the playhead belongs to the new row; an
        // end marker there would pin it on its last frame.
        if (current && current->id == endedRowID) self->context_.state.setHasReachedEnd(true);
        updateCurrentItemFileInfo(self->context_.playlist, self->context_.player);
    });
}

void EndOfClipHandler::advance(const PlaylistItem& endedRow, bool engineSwitched) {
    PlaylistManager& playlist = context_.playlist;
    // Looked up afresh, since the playlist may have changed while this call was queued. With no
    // target the index stays on the ended row.
    const std::optional<int> target = playlist.followTargetIndex(playlist.currentIndex());
    if (!target) {
        log::line(kTag, "No auto-follow target available");
        return;
    }
    if (engineSwitched) {
        // The engine went on by itself; without this the new clip's end would never be reported.
        context_.player.setHasTriggeredEnd(false);
        // The player's published information still describes the clip that ended.
        context_.player.syncCurrentFileInfo(true);
        completeAdvance(endedRow, *target);
        return;
    }
    log::line(kTag, "Attempting C++ seamless switch to next video");
    // The engine switches on the player's worker; the row is found again by its id when it
    // answers, as the operator may have moved or deleted it meanwhile.
    const QUuid targetID = playlist.items()[*target].id;
    QPointer<EndOfClipHandler> self(this);
    // The answer arrives through the callback. A false return means the request was not taken,
    // which is treated at once as a failed switch so that the fallback load still happens.
    const bool handedOver = context_.player.switchToNextVideo([self, endedRow, targetID](bool switched) {
        if (self) self->finishSwitch(endedRow, targetID, switched);
    });
    if (!handedOver) finishSwitch(endedRow, targetID, false);
}

// Ends the switch in one of three ways: the target is still there and playing, so the advance
// completes; the switch failed, so the row is loaded; or the target is gone, so the current follow
// target is loaded instead.
void EndOfClipHandler::finishSwitch(const PlaylistItem& endedRow, const QUuid& targetID, bool switched) {
    log::line(kTag, log::format("C++ switchToNextVideo result: %s", trueFalse(switched)));
    PlaylistManager& playlist = context_.playlist;
    // The position may have shifted while the engine worked: a target at index 3 is found at 2
    // after a row above it was deleted.
    std::optional<int> target = playlist.indexOfId(targetID);
    if (!target) {
        // What follows now is what the playlist says follows, loaded as after a failed switch.
        log::line(kTag, "The follow target was removed during the switch");
        target = playlist.followTargetIndex(playlist.currentIndex());
        if (!target) {
            log::line(kTag, "No auto-follow target available");
            return;
        }
        // Even a successful switch landed on the removed row, so it counts as failed and the
        // replacement row gets loaded.
        switched = false;
    }
    if (!switched) {
        log::warning(kTag, "C++ seamless switch failed, falling back to manual load");
        // The index must move before the load, because the loader takes whichever row is current.
        // The result is ignored: a row that follows itself needs no index change but still has to
        // be loaded again.
        moveIndexTo(*target);
        // The pointer is null until setFallbackLoader has been called; the delayed load then does
        // nothing.
        QPointer<ClipLoader> loader(loader_);
        appScheduler().schedule(kFallbackLoadDelay, [loader] {
            if (loader) loader->loadCurrentItem(true);
        });
        return;
    }
    log::line(kTag, "C++ successfully switched to next video seamlessly");
    completeAdvance(endedRow, *target);
}

// Brings the playlist and the player settings in line with the clip the engine now plays. A false
// result from moveIndexTo does not end it, so a row that follows itself still gets its settings
// and its next pre-roll.
void EndOfClipHandler::completeAdvance(const PlaylistItem& endedRow, int target) {
    PlaylistManager& playlist = context_.playlist;
    const int oldIndex = playlist.currentIndex();
    if (moveIndexTo(target))
        log::line(kTag,
                  log::format("Advanced currentIndex %d -> %d after AUTO-%s", oldIndex, target, followKind(endedRow)));
    // After the index move, because both web targets are worked out from the current index.
    preloader_.reaimWebRenderers();

    const std::optional<PlaylistItem> current = playlist.currentItem();
    if (!current) {
        log::error(kTag, "❌ NO CURRENT ITEM - Cannot check autoplay settings");
        return;
    }
    applyNewRowSettings(*current);
    // Also leaves out the pre-roll, so this advance schedules no next hop while rows are being
    // moved.
    if (playlist.isReordering()) {
        log::line(kTag, "Skipping metadata update during reordering");
        return;
    }
    refreshFileInfo();
    preRollNextHop();
}

bool EndOfClipHandler::moveIndexTo(int target) {
    PlaylistManager& playlist = context_.playlist;
    // The handshake names the index it expects; it is left unset when no change will come,
    // so that it cannot swallow a later, unrelated change.
    if (playlist.isReordering() || target == playlist.currentIndex()) return false;
    // Set before the index changes, so that the observer finds the handshake in place when it
    // learns of the change.
    context_.state.setCppHandledTransition(target);
    playlist.setCurrentIndex(target);
    return true;
}

void EndOfClipHandler::applyNewRowSettings(const PlaylistItem& row) {
    VideoPlayer& player = context_.player;
    log::line(kTag, "PlaylistView:650 - Applying new clip settings IMMEDIATELY");
    log::line(kTag, "PlaylistView:651 - New item: " + row.filename.toStdString());
    log::line(kTag, log::format("PlaylistView:652 - New item settings: Loop=%s, Autoplay=%s", trueFalse(row.isLooping),
                                trueFalse(row.autoplayNext)));
    log::line(kTag, "Calling applyLoopMode for new clip (refreshes trim if user edited it post-preload)");
    applyLoopMode(player, row);
    if (row.startInBlack) {
        QPointer<EndOfClipHandler> self(this);
        // Worked out now and carried along, so a trim edit during the short delay does not move
        // the arrival frame.
        const std::int64_t frame = cueFrame(row);
        appScheduler().schedule(kBlackArrivalDelay, [self, frame] {
            if (self) self->arriveInBlack(frame);
        });
    }
    log::line(kTag, "Skipping second syncCurrentFileInfo to avoid overwriting correct metadata");
    log::line(kTag, "PlaylistView:662 - Settings applied, verifying current state");
    log::line(kTag, log::format("PlaylistView:663 - videoPlayer.isLooping() = %s", trueFalse(player.isLooping())));
    if (row.isLooping) log::line(kTag, "PlaylistView:667 - New clip should loop - already seamlessly playing");
}

// The outcome is only logged. Whatever it is, completeAdvance goes on to the pre-roll.
void EndOfClipHandler::refreshFileInfo() {
    switch (refreshCurrentItemFileInfo(context_.playlist, context_.player)) {
    case FileInfoRefresh::nothingLoaded: break;
    case FileInfoRefresh::reordering: log::line(kTag, "Skipping metadata update during reordering"); break;
    case FileInfoRefresh::notFresh: log::warning(kTag, "WARNING: fileInfo not fresh, skipping metadata update"); break;
    case FileInfoRefresh::unchanged:
        log::line(kTag,
                  "Skipping update - version unchanged: " + context_.player.fileInfo().fileInfoVersion.toStdString());
        break;
    case FileInfoRefresh::updated:
        log::line(kTag, "Updated current item file info (version: " +
                            context_.player.fileInfo().fileInfoVersion.toStdString() + ")");
        break;
    }
}

// Keeps the chain going: once B has taken over from A, this readies C. It needs a current row,
// which completeAdvance has checked before calling.
void EndOfClipHandler::preRollNextHop() {
    const PlaylistManager& playlist = context_.playlist;
    const PlaylistItem row = *playlist.currentItem();
    const std::optional<int> target = playlist.followTargetIndex(playlist.currentIndex());
    log::line(kTag, "===== AUTO-FOLLOW DEBUG =====");
    log::line(kTag, "Current item: " + row.filename.toStdString());
    log::line(kTag, log::format("autoplayNext: %s, autoplayFirst: %s, isLooping: %s", trueFalse(row.autoplayNext),
                                trueFalse(row.autoplayFirst), trueFalse(row.isLooping)));
    log::line(kTag, "Follow target: " + (target ? std::to_string(*target) : std::string("none")) +
                        ", current index: " + std::to_string(playlist.currentIndex()));
    if (!target) {
        log::line(kTag, "❌ CONDITIONS NOT MET - Stopping autoplay chain");
    } else {
        log::line(kTag, "✅ CONDITIONS MET - preloading auto-follow target");
        // The target found above only decides whether to schedule. The preloader looks it up again
        // when it runs, so edits made meanwhile count.
        preloader_.schedulePreRoll(kNextHopDelay);
    }
    log::line(kTag, "===========================");
}

// Pauses before seeking, so the clip does not run on from the cue frame. The scrub position and
// the cleared end flag are set even without an engine handle, which keeps the interface on the new
// row's start.
void EndOfClipHandler::arriveInBlack(std::int64_t frame) {
    VideoPlayer& player = context_.player;
    if (player.playerRef() != nullptr) {
        player.pause();
        player.seekToFrameInBlack(frame);
    }
    context_.state.setScrubFrame(double(frame));
    context_.state.setHasReachedEnd(false);
}

}  // namespace orvelo
