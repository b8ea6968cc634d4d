// VideoPlayer: loading and unloading clips, and the published clip information.

#include <QFileInfo>

#include "core/AppTermination.h"
#include "log/Log.h"
#include "player/PlayerLogText.h"
#include "player/VideoFileInfoRecord.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

// Keeps the text's UTF-8 alive for the engine call; an absent text is a null pointer.
struct OptionalPath {
    explicit OptionalPath(const std::optional<QString>& path) : present(path.has_value()) {
        if (path) bytes = path->toUtf8();
    }
    const char* get() const { return present ? bytes.constData() : nullptr; }
    bool present;
    QByteArray bytes;
};

}  // namespace

bool VideoPlayer::loadVideoFile(const QString& path, const std::optional<QString>& linkedAudio, double stillDuration,
                                std::optional<bool> cueBlack, CueDone done) {
    if (playerRef_ == nullptr) {
        log::error("LOAD-VIDEO", "ERROR: No player reference");
        return false;
    }
    hasTriggeredEnd_ = false;
    const QString fileName = QFileInfo(path).fileName();
    log::line("LOAD-VIDEO", "=== Loading video file ===");
    log::line("LOAD-VIDEO", "File: " + fileName.toStdString());
    log::line("LOAD-VIDEO", "Path: " + path.toStdString());

    orvelo_player* const handle = playerRef_;
    // Work not yet begun is superseded by this load; only the newest need run.
    const std::uint64_t generation = supersedeClipWork();
    publish(clipInFlight_, std::optional(path), &VideoPlayer::clipInFlightChanged);
    clipWork_.submit([this, handle, generation, fileName, clip = path.toUtf8(), linked = OptionalPath(linkedAudio),
                      stillDuration, cueBlack, done = std::move(done)]() -> ClipWorker::Finish {
        if (cueBlack) player_set_cue_black_on_next_extract(handle, *cueBlack);
        log::line("LOAD-VIDEO", "Background thread: checking AJA device...");
        if (!AppTermination::flag() && !services_.previewOnly() && !player_is_aja_device_ready(handle)) {
            log::line("LOAD-VIDEO", "output device not ready, reinitializing...");
            const QByteArray stableID = services_.settings.selectedOutputStableID.value().toUtf8();
            const bool attached = player_initialize_output_by_stable_id(handle, stableID.constData());
            log::line("LOAD-VIDEO", std::string("output device reinitialization: ") + trueFalse(attached));
        }
        log::line("LOAD-VIDEO", "Calling player_load_media()...");
        const bool loaded = player_load_media(handle, clip.constData(), linked.get(), stillDuration);
        log::line("LOAD-VIDEO", std::string("Load result: ") + trueFalse(loaded));
        const char* reason = loaded ? nullptr : player_get_last_load_error(handle);
        const QString failure = reason ? QString::fromUtf8(reason) : QString();
        return [this, generation, loaded, fileName, failure, done] {
            finishLoad(generation, loaded, fileName, failure, done);
        };
    });
    return true;
}

void VideoPlayer::finishLoad(std::uint64_t generation, bool loaded, const QString& fileName, const QString& reason,
                             const CueDone& done) {
    if (!clipWork_.isCurrent(generation)) {
        log::line("LOAD-VIDEO", "Dropping the result of a superseded load: " + fileName.toStdString());
        return;
    }
    publishDeviceReady();
    log::line("LOAD-VIDEO", std::string("Back on main thread - AJA ready: ") + trueFalse(isAJADeviceReady_));
    if (loaded) {
        log::line("LOAD-VIDEO", "Successfully loaded, updating file info...");
        updateFileInfo();
        startUpdates();
    } else {
        log::error("LOAD-VIDEO", "Failed to load: " + fileName.toStdString());
        noteRefusedClip();
        // The engine's reason says what to do about it; without one the name must do.
        setErrorMessage(QStringLiteral("Failed to load video file: ") + fileName +
                        (reason.isEmpty() ? QString() : QStringLiteral(". ") + reason));
    }
    publish(clipInFlight_, std::optional<QString>(), &VideoPlayer::clipInFlightChanged);
    if (done) done(loaded);
}

void VideoPlayer::noteRefusedClip() {
    ++refusedClips_;
    withdrawStart();
}

void VideoPlayer::updateFileInfo() {
    if (playerRef_ == nullptr) return;
    const VideoFileInfo info = videoFileInfoFrom(player_get_file_info(playerRef_));
    const bool loaded = player_sync_current_file_info(playerRef_);
    publish(fileInfo_, info, &VideoPlayer::fileInfoChanged);
    publish(isFileLoaded_, loaded, &VideoPlayer::isFileLoadedChanged);
}

void VideoPlayer::publishDeviceReady() {
    const bool ready = playerRef_ != nullptr && player_is_aja_device_ready(playerRef_);
    publish(isAJADeviceReady_, ready, &VideoPlayer::isAJADeviceReadyChanged);
}

bool VideoPlayer::syncCurrentFileInfo(bool /*updateState*/) {
    if (playerRef_ == nullptr) return false;
    const bool loaded = player_sync_current_file_info(playerRef_);
    if (loaded) updateFileInfo();
    publishDeviceReady();
    return loaded;
}

void VideoPlayer::unloadFile() {
    if (playerRef_ == nullptr) return;
    // Nothing asked for before the unload is still wanted: work not begun and actions waiting
    // for it are dropped, and the result of a load or cue still running is ignored. The
    // engine unloads after that one, in order on the worker, so the main thread never waits
    // on a file that does not answer.
    supersedeClipWork();
    clipWork_.dropWaiting();
    stopTimer(updateTimer_);
    orvelo_player* const handle = playerRef_;
    clipWork_.submit([handle]() -> ClipWorker::Finish {
        player_unload_file(handle);
        return {};
    });
    publish(fileInfo_, unloadedVideoFileInfo(), &VideoPlayer::fileInfoChanged);
    publish(playbackState_, PlaybackState{}, &VideoPlayer::playbackStateChanged);
    publish(isFileLoaded_, false, &VideoPlayer::isFileLoadedChanged);
    publish(clipInFlight_, std::optional<QString>(), &VideoPlayer::clipInFlightChanged);
    publishDeviceReady();
    setErrorMessage(std::nullopt);
}

bool VideoPlayer::preloadAndShowFirstFrame(const QString& path, std::int64_t startFrame,
                                           const std::optional<QString>& linkedAudio, double stillDuration,
                                           std::optional<bool> cueBlack, CueDone done) {
    if (playerRef_ == nullptr) return false;
    hasTriggeredEnd_ = false;
    orvelo_player* const handle = playerRef_;
    const std::uint64_t generation = supersedeClipWork();
    publish(clipInFlight_, std::optional(path), &VideoPlayer::clipInFlightChanged);
    const std::int64_t agreedLanding = services_.syncMirror.takePendingCueLandingNs();
    clipWork_.submit([this, handle, generation, fileName = QFileInfo(path).fileName(), clip = path.toUtf8(),
                      linked = OptionalPath(linkedAudio), startFrame, stillDuration, cueBlack, agreedLanding,
                      done = std::move(done)]() -> ClipWorker::Finish {
        // Set on the worker, so that it follows every load and cue handed over before.
        if (cueBlack) player_set_cue_black_on_next_extract(handle, *cueBlack);
        if (agreedLanding != 0) player_land_next_parked_frame_after(handle, agreedLanding);
        bool shown = player_preload_show_media(handle, clip.constData(), linked.get(), startFrame, stillDuration);
        // The cue is done once its picture is on the output: a first picture that cannot be
        // read (a file that stopped answering once opened) fails the cue as a failed open does.
        // One given up by a stop leaves no reason and is no failure.
        const char* reason = shown ? nullptr : player_get_last_load_error(handle);
        if (shown && !player_await_first_frame(handle)) {
            reason = player_get_last_load_error(handle);
            shown = reason == nullptr;
        }
        const QString failure = reason ? QString::fromUtf8(reason) : QString();
        return [this, generation, shown, fileName, failure, done] {
            finishCue(generation, shown, fileName, failure, done);
        };
    });
    return true;
}

void VideoPlayer::finishCue(std::uint64_t generation, bool shown, const QString& fileName, const QString& reason,
                            const CueDone& done) {
    if (!clipWork_.isCurrent(generation)) {
        log::line("FIRST-FRAME", "Dropping the result of a superseded cue");
        return;
    }
    if (shown) {
        updateFileInfo();
        publish(isFileLoaded_, true, &VideoPlayer::isFileLoadedChanged);
    } else {
        // The engine's reason goes to the alert now, before any fallback the caller tries.
        // Cleared first, so that the same failure again raises the alert again.
        log::line("FIRST-FRAME", "Cue failed: " + fileName.toStdString() + ": " + reason.toStdString());
        noteRefusedClip();
        setErrorMessage(std::nullopt);
        setErrorMessage(QStringLiteral("\u201c%1\u201d was not cued: %2")
                            .arg(fileName, reason.isEmpty() ? QStringLiteral("the engine gave no reason.") : reason));
    }
    publishDeviceReady();
    publish(clipInFlight_, std::optional<QString>(), &VideoPlayer::clipInFlightChanged);
    if (done) done(shown);
}

bool VideoPlayer::isFileInfoFresh(const QString& path) const {
    if (fileInfo_.duration <= 0) {
        log::line("FILE-INFO", "Not fresh: no duration");
        return false;
    }
    const std::optional<QString> enginePath = getCurrentFilePath();
    if (!enginePath) {
        log::line("FILE-INFO", "Not fresh: the engine holds no file");
        return false;
    }
    if (*enginePath != path) {
        log::line("FILE-INFO", "Not fresh: engine path " + enginePath->toStdString() + " is not " + path.toStdString());
        return false;
    }
    log::line("FILE-INFO", "Fresh for " + path.toStdString());
    return true;
}

std::optional<QString> VideoPlayer::getCurrentFilePath() const {
    if (playerRef_ == nullptr) return std::nullopt;
    const char* path = player_get_current_file_path(playerRef_);
    if (path == nullptr) return std::nullopt;
    return QString::fromUtf8(path);
}

}  // namespace orvelo
