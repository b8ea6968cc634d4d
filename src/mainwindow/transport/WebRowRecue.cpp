#include "mainwindow/transport/WebRowRecue.h"

#include <QPointer>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

namespace orvelo {

WebRowRecue::WebRowRecue(TransportContext context, PlayPauseController& playPause, FollowTargetPreloader& preloader,
                         QObject* parent)
    : QObject(parent), context_(context), playPause_(playPause), preloader_(preloader) {}

bool WebRowRecue::recueLoadedWebRowForNewRaster() {
    VideoPlayer& player = context_.player;
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || row->kind != PlaylistItemKind::web || !player.isFileLoaded() || !playPause_.playerHasLoaded(*row))
        return false;
    const bool wasPlaying = player.playbackState().isPlaying && !player.playbackState().isPaused;
    log::line("WEB", log::format("output format changed — re-cueing loaded web row %s (was playing: %s)",
                                 row->displayName.toUtf8().constData(), wasPlaying ? "YES" : "NO"));
    const bool cueBlack = !wasPlaying && row->startInBlack && !context_.settings.autoPlayOnLoad.value();
    if (player.playerRef() == nullptr) return false;

    // The cue clears the end report and publishes the file, its information and the device
    // readiness; the row's settings follow once the engine has it.
    return player.preloadAndShowFirstFrame(row->filePath(), cueFrame(*row), std::nullopt, 0, cueBlack,
                                           [self = QPointer(this), row = *row, wasPlaying](bool cued) {
                                               if (self) self->finishRecue(row, cued, wasPlaying);
                                           });
}

void WebRowRecue::finishRecue(const PlaylistItem& row, bool cued, bool wasPlaying) {
    if (!cued) {
        // The engine keeps what it had; the follow target is re-aimed for that.
        if (context_.player.isFileLoaded()) preloader_.refreshAutoNextPreload();
        return;
    }
    pushCueSettings(context_.player, row);
    preloader_.refreshAutoNextPreload();
    if (wasPlaying) {
        // Plays on only if the row is still the one on air when the delay is over.
        appScheduler().schedule(kResumeDelay, [self = QPointer(this), rowID = row.id] {
            if (!self) return;
            const std::optional<PlaylistItem> current = self->context_.playlist.currentItem();
            if (current && current->id == rowID && self->playPause_.playerHasLoaded(*current))
                self->context_.player.play();
        });
    }
}

}  // namespace orvelo
