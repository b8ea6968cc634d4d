/*
 * Compares the playlist's current row with remembered values and turns real changes into loads,
 * loop pushes and preload updates. An index signal runs indexChanged() first and the flag check
 * after it, while an item signal runs the flag check alone. The remembered index, loop flag and
 * auto-follow flags are replaced before their handlers run, so a signal raised inside a handler is
 * measured against the new values. The player's loaded flag takes a separate path to the file info
 * and the web renderers.
 */
#include "mainwindow/transport/LoadObservers.h"

#include <QPointer>

#include <chrono>
#include <utility>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/CurrentItemFileInfo.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/MediaPaths.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

constexpr std::chrono::milliseconds kAutoModeReaimDelay{100};

}  // namespace

// The remembered values are read from the playlist before any signal is connected, so the first
// signal already has something to be compared with. Reading them goes through context_, which must
// therefore stay declared ahead of them.
LoadObservers::LoadObservers(TransportContext context, ClipLoader& loader, FollowTargetPreloader& preloader,
                             QObject* parent)
    : QObject(parent), context_(context), loader_(loader), preloader_(preloader),
      lastIndex_(context.playlist.currentIndex()), lastLoop_(currentRowLoop()), lastSnapshot_(autoFollowSnapshot()) {
    PlaylistManager& playlist = context_.playlist;
    connect(&playlist, &PlaylistManager::currentIndexChanged, this, [this] {
        const int newIndex = context_.playlist.currentIndex();
        const int oldIndex = std::exchange(lastIndex_, newIndex);
        if (oldIndex != newIndex) indexChanged(oldIndex, newIndex);
        // This must follow indexChanged(), which still needs lastLoop_ to describe the row that
        // was current before.
        checkCurrentRowFlags();
    });
    connect(&playlist, &PlaylistManager::itemsChanged, this, &LoadObservers::checkCurrentRowFlags);
    connect(&context_.player, &VideoPlayer::isFileLoadedChanged, this,
            [this] { loadedFlagChanged(context_.player.isFileLoaded()); });
}

LoadObservers::AutoFollowSnapshot LoadObservers::autoFollowSnapshot() const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    // No row gives two empty values, which differ from two false ones: going from no row to a row
    // with both modes off counts as a change.
    if (!row) return {};
    return {row->autoplayNext, row->autoplayFirst};
}

std::optional<LoadObservers::RowLoop> LoadObservers::currentRowLoop() const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    return row ? std::optional<RowLoop>(RowLoop{row->id, row->isLooping}) : std::nullopt;
}

void LoadObservers::checkCurrentRowFlags() {
    const std::optional<RowLoop> loop = currentRowLoop();
    // Both readings must belong to the same row id; a different row with another loop flag only
    // replaces the remembered value.
    const bool flipped = loop && lastLoop_ && loop->row == lastLoop_->row && loop->looping != lastLoop_->looping;
    lastLoop_ = loop;
    if (flipped) loopFlagChanged();
    // The snapshot carries no row id, so moving to a row with the same two flags does not call
    // autoModeChanged().
    if (const AutoFollowSnapshot snapshot = autoFollowSnapshot(); snapshot != lastSnapshot_) {
        lastSnapshot_ = snapshot;
        autoModeChanged();
    }
}

void LoadObservers::indexChanged(int oldIndex, int newIndex) {
    log::line("INDEX-CHANGE", log::format("Playlist index changed: %d -> %d", oldIndex, newIndex));
    // Asked before anything else, because the mark belongs to this one index change and is used up
    // by the question.
    if (context_.state.consumeHandledTransition(newIndex)) {
        log::line("INDEX-CHANGE", "Skipping load: the transition to this index was already carried out");
        return;
    }
    const PlaylistManager& playlist = context_.playlist;
    // The index is checked before items() is read with it; an index that names no row leaves this
    // empty and ends in the load call below.
    const std::optional<PlaylistItem> row =
        playlist.namesRow(newIndex) ? std::optional<PlaylistItem>(playlist.items()[newIndex]) : std::nullopt;
    const std::optional<QString> loaded = loadedMediaPath(context_.player);
    // When the playing row merely moves, say from index 2 to 3, the file is the same and a reload
    // would interrupt it.
    if (row && loaded && isSameMediaFile(*loaded, row->filePath())) {
        log::line("INDEX-CHANGE", "Player already on this clip — index shift only, no reload");
        // Another row of the clip on air takes it over as it plays, with its own loop mode.
        if (!lastLoop_ || lastLoop_->row != row->id) applyLoopMode(context_.player, row);
        return;
    }
    log::line("INDEX-CHANGE", log::format("Different file detected (loaded=%s vs new=%s), loading current item",
                                          loaded ? loaded->toUtf8().constData() : "nil",
                                          row ? row->filePath().toUtf8().constData() : "nil"));
    loader_.loadCurrentItem(false);
}

void LoadObservers::loadedFlagChanged(bool loaded) {
    if (loaded) updateCurrentItemFileInfo(context_.playlist, context_.player);
    // Runs for an unload as well as for a load.
    preloader_.reaimWebRenderers();
}

void LoadObservers::loopFlagChanged() { applyLoopMode(context_.player, context_.playlist.currentItem()); }

void LoadObservers::autoModeChanged() {
    preloader_.reaimWebRenderers();
    // With nothing loaded the preload is left alone; only the web renderers have been updated by
    // then.
    if (!context_.player.isFileLoaded()) return;
    const PlaylistManager& playlist = context_.playlist;
    if (!playlist.followTargetIndex(playlist.currentIndex())) {
        log::line("AUTOPLAY-CHANGE", "Auto mode off / no target: clearing preload");
        context_.player.clearNextVideoPreload();
        return;
    }
    log::line("AUTOPLAY-CHANGE", "Auto mode changed, re-aiming preload");
    // The preloader may be gone when the delay ends, so the scheduled call holds it weakly and
    // then does nothing.
    QPointer<FollowTargetPreloader> preloader(&preloader_);
    appScheduler().schedule(kAutoModeReaimDelay, [preloader] {
        if (preloader) preloader->preloadNextVideoForAutoplay();
    });
}

}  // namespace orvelo
