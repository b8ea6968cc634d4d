#include "mainwindow/transport/ClipLoader.h"

#include <QPointer>

#include <chrono>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/EndOfClipHandler.h"
#include "mainwindow/transport/FirstFrameCue.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "model/PlaylistManager.h"
#include "player/PlayerLogText.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kAfterLoadPreRollDelay{100};
constexpr milliseconds kInitialSeekDelay{100};
constexpr milliseconds kAutoPlayOnLoadDelay{200};

const char* yesNo(bool flag) { return flag ? "YES" : "NO"; }
}  // namespace

ClipLoader::ClipLoader(TransportContext context, FollowTargetPreloader& preloader, EndOfClipHandler& endOfClip,
                       QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader), endOfClip_(endOfClip) {}

void ClipLoader::loadCurrentItem(bool isAutoNextArrival) {
    VideoPlayer& player = context_.player;
    const std::optional<PlaylistItem> current = context_.playlist.currentItem();
    if (!current) {
        log::line("LOAD", "No current item, unloading file");
        player.unloadFile();
        return;
    }
    const PlaylistItem& row = *current;
    if (!row.isAvailable()) {
        log::error("LOAD", "Item is unavailable: " + row.filename.toStdString());
        // The unload clears the published error, so the message goes up after it.
        player.unloadFile();
        player.setErrorMessage(QStringLiteral("File unavailable — check that the source drive is mounted."));
        return;
    }
    if (refuseUnplayableCue(player, row)) return;
    log::line("LOAD", log::format("🎬 Loading video: %s (duration: %.2f)", row.filename.toUtf8().constData(),
                                  row.fileInfo.duration));
    log::line("LOAD",
              log::format("Settings: isLooping=%s, autoplayNext=%s", yesNo(row.isLooping), yesNo(row.autoplayNext)));

    const bool cueBlack = row.startInBlack && (isAutoNextArrival || !context_.settings.autoPlayOnLoad.value());
    const std::uint64_t refusals = player.refusedClips();
    QPointer<ClipLoader> self(this);
    // The clip on air keeps its own loop mode until this one replaces it: a looping clip
    // still loops while the new row loads, and goes on looping when the engine refuses it.
    const bool started = player.loadVideoFile(row.filePath(), linkedAudioPath(context_.playlist, row), 0, cueBlack,
                                              [self, row](bool loaded) {
                                                  if (self && loaded) self->applyLoopModeOnAir(row);
                                              });
    const std::uint64_t seeks = player.seekRequests();
    (started ? log::line : log::error)("LOAD", std::string("Load result: ") + (started ? "SUCCESS" : "FAILED"));

    setupVideoEndedCallback();

    scheduleFollowUps(row, cueBlack, {refusals, seeks});
}

void ClipLoader::applyLoopModeOnAir(const PlaylistItem& loaded) {
    // The row as it stands now: the operator may have changed its loop while it loaded.
    const PlaylistManager& playlist = context_.playlist;
    const std::optional<int> index = playlist.indexOfId(loaded.id);
    const PlaylistItem& row = index ? playlist.items()[*index] : loaded;
    log::line("LOAD", std::string("Setting looping to: ") + yesNo(row.isLooping));
    applyLoopMode(context_.player, row);
}

void ClipLoader::scheduleFollowUps(const PlaylistItem& row, bool cueBlack, LoadMark load) {
    QPointer<ClipLoader> self(this);
    if (!row.isLooping && (row.autoplayNext || row.autoplayFirst)) {
        log::line("LOAD", "Current item has an auto mode enabled, preloading target after the load");
        QPointer<FollowTargetPreloader> preloader(&preloader_);
        appScheduler().schedule(kAfterLoadPreRollDelay, [preloader] {
            if (preloader) preloader->preloadNextVideoAfterLoad();
        });
    } else {
        log::line("LOAD",
                  log::format("Not preloading next video - autoplayNext: %s, autoplayFirst: %s, isLooping: %s",
                              trueFalse(row.autoplayNext), trueFalse(row.autoplayFirst), trueFalse(row.isLooping)));
    }

    // The loaded flag still describes the clip before this one: the first load after an
    // unload skips the seek to 0.
    if (readyForInitialSeek()) {
        appScheduler().schedule(kInitialSeekDelay, [self, load] {
            if (self) self->delayedSeekToStart(load);
        });
    } else {
        log::line("LOAD", "Player not ready for seek or reordering in progress, skipping initial seek to 0");
    }

    if (context_.settings.autoPlayOnLoad.value() && !cueBlack)
        scheduleStartAtFrame(context_.player, cueFrame(row), kAutoPlayOnLoadDelay, context_.player.reserveStart());
}

bool ClipLoader::readyForInitialSeek() const {
    const VideoPlayer& player = context_.player;
    return player.playerRef() != nullptr && !player.isInternalSeeking() && player.isFileLoaded() &&
           !context_.playlist.isReordering();
}

void ClipLoader::delayedSeekToStart(LoadMark load) {
    if (!readyForInitialSeek()) {
        log::line("LOAD", "Player not ready for delayed seek, skipping");
        return;
    }
    // The engine refused the load and kept the clip on air, which stays where it stands.
    if (context_.player.refusedClips() != load.refusals) {
        log::line("LOAD", "The load was refused, skipping the seek to its start");
        return;
    }
    // The operator moved the playhead (a frame step) since: the seek would undo it.
    if (context_.player.seekRequests() != load.seeks) {
        log::line("LOAD", "The playhead moved since the load, skipping the seek to its start");
        return;
    }
    context_.player.seekToTime(0);
}

void ClipLoader::setupVideoEndedCallback() {
    QPointer<EndOfClipHandler> handler(&endOfClip_);
    context_.player.setOnVideoEnded([handler] {
        if (handler) handler->handleVideoEnded();
    });
}

}  // namespace orvelo
