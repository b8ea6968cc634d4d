#include "mainwindow/transport/FollowTargetPreloader.h"

#include <QElapsedTimer>
#include <QPointer>

#include <pthread.h>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/RowSettingsPush.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

constexpr std::chrono::milliseconds kEditReaimDelay{50};

std::optional<WebRenderCoordinator::Target> webTarget(const PlaylistManager& playlist, std::optional<int> index) {
    if (!index || !playlist.namesRow(*index)) return std::nullopt;
    const PlaylistItem& row = playlist.items()[*index];
    if (row.kind != PlaylistItemKind::web || row.webURLString.value_or(QString()).isEmpty()) return std::nullopt;
    return WebRenderCoordinator::Target{row.id, row.filePath(), *row.webURLString};
}

const char* successOrFailure(bool succeeded) { return succeeded ? "SUCCESS" : "FAILED"; }

std::string threadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

FollowTargetPreloader::FollowTargetPreloader(TransportContext context, QObject* parent)
    : QObject(parent), context_(context) {}

FollowTargetPreloader::WebTargets FollowTargetPreloader::webRenderTargets() const {
    // No renderer is wanted while nothing is loaded.
    if (!context_.player.isFileLoaded()) return {};
    const PlaylistManager& playlist = context_.playlist;
    const int current = playlist.currentIndex();
    return {webTarget(playlist, current), webTarget(playlist, playlist.followTargetIndex(current))};
}

void FollowTargetPreloader::reaimWebRenderers() {
    const auto [current, next] = webRenderTargets();
    context_.player.webRenderer().reconcile(current, next);
}

void FollowTargetPreloader::preloadNextVideoForAutoplay() {
    const PlaylistManager& playlist = context_.playlist;
    const std::optional<int> target = playlist.followTargetIndex(playlist.currentIndex());
    if (!target) {
        log::line("PRELOAD", "No auto-follow target available");
        return;
    }
    const PlaylistItem row = playlist.items()[*target];
    reaimWebRenderers();
    const std::optional<QString> linked = linkedAudioPath(context_.playlist, row);
    log::line("PRELOAD", "Starting background preload for: " + row.filename.toStdString());
    log::line("PRELOAD", log::format("Current index: %d, Next index: %d", playlist.currentIndex(), *target));
    worker_.submit([this, row, linked] { backgroundPreloadNext(row, linked); });
}

void FollowTargetPreloader::schedulePreRoll(std::chrono::milliseconds delay) {
    QPointer<FollowTargetPreloader> self(this);
    appScheduler().schedule(delay, [self] {
        if (self) self->preloadNextVideoForAutoplay();
    });
}

void FollowTargetPreloader::backgroundPreloadNext(const PlaylistItem& row, const std::optional<QString>& linkedAudio) {
    log::line("PRELOAD", "PlaylistView:544 - Background thread calling preloadNextVideo with timeout protection");
    log::line("PRELOAD", "PlaylistView:545 - Target file: " + row.filePath().toStdString());
    QElapsedTimer elapsed;
    elapsed.start();
    const bool preloaded = preloadIntoEngine(row, linkedAudio);
    log::line("PRELOAD", log::format("PlaylistView:550 - Preload result: %s for %s", successOrFailure(preloaded),
                                     row.filename.toUtf8().constData()));
    log::line("PRELOAD",
              log::format("PlaylistView:551 - Preload took %.2f seconds", double(elapsed.nsecsElapsed()) / 1e9));
    log::line("PRELOAD", "PlaylistView:552 - Preload completed on thread: " + threadName());
    if (!preloaded) log::line("PRELOAD", "WARNING: Next video not preloaded - auto-next may stutter");
    // The worker is drained before this object goes, so it is alive here; a call still
    // queued when it goes is dropped with it.
    QMetaObject::invokeMethod(
        this, [this] { context_.player.syncCurrentFileInfo(true); }, Qt::QueuedConnection);
}

// The one next-clip request both pre-roll paths send; without a handle it fails unsent.
bool FollowTargetPreloader::preloadIntoEngine(const PlaylistItem& row, const std::optional<QString>& linkedAudio) {
    VideoPlayer& player = context_.player;
    if (player.playerRef() == nullptr) return false;
    return player.preloadNextVideo(row.filePath(), row.isLooping, row.inFrame.value_or(-1), row.outFrame.value_or(-1),
                                   row.startInBlack, linkedAudio, 0, row.ftbInSeconds, row.ftbOutSeconds,
                                   playbackGainDB(row));
}

void FollowTargetPreloader::preloadNextVideoAfterLoad() {
    // On the pre-roll worker like every other pre-roll, so that the main thread never opens
    // the follow target's file; that worker runs one at a time in the order asked, so this
    // one still reaches the engine after any asked for before it.
    QPointer<FollowTargetPreloader> self(this);
    context_.player.whenClipWorkSettled([self] {
        if (self) self->preloadNextVideoForAutoplay();
    });
}

void FollowTargetPreloader::refreshAutoNextPreload() {
    const PlaylistManager& playlist = context_.playlist;
    // The old pre-roll goes first every time, so a stale next clip never plays.
    context_.player.clearNextVideoPreload();
    pushTransitionToPlayer(context_.player, playlist.currentItem());
    // The pre-roll reads the follow target when it runs: a burst of edits pre-rolls the last state.
    if (playlist.followTargetIndex(playlist.currentIndex())) schedulePreRoll(kEditReaimDelay);
    reaimWebRenderers();
}

}  // namespace orvelo
