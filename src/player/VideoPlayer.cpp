// VideoPlayer: creation, teardown, the engine's reports and the end-of-clip path.

#include "player/VideoPlayer.h"

#include <QPointer>
#include <QThread>
#include <QtGlobal>

#include <string>

#include "log/Log.h"
#include "player/PlayerLogText.h"
#include "player/PlayerPreviewSource.h"
#include "player/VideoFileInfoRecord.h"
#include "player/VideoPlayerRules.h"
#include "settings/AppSettings.h"
#include "web/WebRenderCoordinator.h"

namespace orvelo {
namespace {

// Main thread only.
QPointer<VideoPlayer>& currentInstancePointer() {
    // A QPointer turns null by itself when the player is destroyed.
    static QPointer<VideoPlayer> instance;
    return instance;
}

std::string handleText(orvelo_player* handle) {
    return handle != nullptr ? log::format("%p", static_cast<void*>(handle)) : std::string("nil");
}

}  // namespace

// Copies the settings as they are now; a later change reaches the engine only when a new copy is
// applied.
TimecodeOutputSettings TimecodeOutputSettings::fromAppSettings(const AppSettings& settings) {
    TimecodeOutputSettings values;
    values.embedSDI = settings.embedSDITimecode.value();
    values.sdiAbsolute = settings.sdiTimecodeAbsoluteMode.value();
    values.outputLTC = settings.outputLTC.value();
    values.ltcAbsolute = settings.ltcAbsoluteMode.value();
    values.ltcChannel = toEngineInt32(settings.ltcChannel.value());
    values.ltcLevelDB = settings.ltcLevelDB.value();
    values.analogLTCAbsolute = settings.analogLTCAbsoluteMode.value();
    values.xlrLtcEnabled = settings.xlrLtcEnabled.value();
    values.xlrLtcChannel = toEngineInt32(settings.xlrLtcChannel.value());
    values.xlrLtcLevelDB = settings.xlrLtcLevelDB.value();
    values.xlrLtcRelative = settings.xlrLtcRelativeMode.value();
    return values;
}

VideoPlayer::VideoPlayer(VideoPlayerServices services, QObject* parent)
    : QObject(parent), services_(services), webRenderer_(new WebRenderCoordinator(this)),
      fileInfo_(unloadedVideoFileInfo()) {
    // The variable only has to exist; even an empty value turns this on.
    if (qEnvironmentVariableIsSet("BRENNASCOPE_POLLDIAG")) pollDiag_.emplace();
    // Without an engine handle the object still comes up: the callback setup and the settings push
    // then return early.
    playerRef_ = player_create();
    liveSynthGate_.setPlayerRef(playerRef_);
    previewSource_ = std::make_shared<PlayerPreviewSource>(playerRef_);
    webRenderer_->setPlayer(this);

    log::line("INIT", "VideoPlayer created, playerRef: " + handleText(playerRef_));
    log::line("INIT", "Setting up callbacks and observers...");

    setupVideoEndedCallback();
    setupNotificationObserver();
    startGenlockPolling();
    startDeviceMetricsPolling();
    startAudioLevelsPolling();
    pushInitialEngineSettings();

    log::line("INIT", "VideoPlayer initialization complete");
}

// Runs while the members that cleanup() uses still exist, before QObject's destructor discards
// calls still queued for this player.
VideoPlayer::~VideoPlayer() { cleanup(); }

VideoPlayer* VideoPlayer::currentInstance() { return currentInstancePointer().data(); }

void VideoPlayer::pushInitialEngineSettings() {
    if (playerRef_ == nullptr) return;
    applyTimecodeSettings(TimecodeOutputSettings::fromAppSettings(services_.settings));
    player_set_ram_buffer_depth(playerRef_, toEngineInt32(services_.settings.ramBufferFrames.value()));
}

void VideoPlayer::setupVideoEndedCallback() {
    if (playerRef_ == nullptr) {
        log::error("CALLBACK-SETUP", "ERROR: playerRef is nil, cannot set callback");
        return;
    }
    log::line("CALLBACK-SETUP", "Setting up video ended callback for player: " + handleText(playerRef_));
    // The latest player to get here becomes the current instance, and it stays so even if the
    // registration below fails.
    currentInstancePointer() = this;
    // Each report carries this player, so that with two players a clip's end reaches the
    // one whose engine played it.
    if (!player_set_callback_context(playerRef_, &VideoPlayer::videoEndedCallbackFunction,
                                     &VideoPlayer::gateReadyCallbackFunction, this)) {
        // The engine has logged why; without a route this player hears no clip end.
        log::error("CALLBACK-SETUP", "ERROR: video ended callback could not be set up");
        return;
    }
    log::line("CALLBACK-SETUP", "Video ended callback setup completed");
}

// The engine calls this with the player it was registered with. The signal is queued to the
// player's thread and not waited for: teardown on that thread waits for this callback to return,
// so a blocking hand-over could deadlock.
void VideoPlayer::videoEndedCallbackFunction(void* context) {
    log::line("CALLBACK", "Video ended callback fired");
    auto* player = static_cast<VideoPlayer*>(context);
    if (player == nullptr) {
        log::error("CALLBACK", "ERROR: video ended with no registered player");
        return;
    }
    // The route stays registered until the player's teardown withdraws it, and the
    // withdrawal waits for this call: the player is alive here.
    QMetaObject::invokeMethod(
        player,
        [player] {
            log::line("CALLBACK", "Posting videoDidEnd on the main thread");
            emit player->videoDidEnd();
        },
        Qt::QueuedConnection);
}

// Takes the same queued route as the clip end. The handler is looked up when the queued call runs,
// so one set or cleared in the meantime is respected.
void VideoPlayer::gateReadyCallbackFunction(void* context) {
    auto* player = static_cast<VideoPlayer*>(context);
    if (player == nullptr) return;
    QMetaObject::invokeMethod(
        player,
        [player] {
            if (player->onGateReady_) player->onGateReady_();
        },
        Qt::QueuedConnection);
}

// Dropping the earlier connection first keeps a repeated call from handling each clip end twice.
void VideoPlayer::setupNotificationObserver() {
    if (notificationObserver_) disconnect(notificationObserver_);
    notificationObserver_ = connect(this, &VideoPlayer::videoDidEnd, this, &VideoPlayer::handleVideoDidEnd);
}

void VideoPlayer::handleVideoDidEnd() {
    log::line("CALLBACK", "videoDidEnd received");
    if (hasTriggeredEnd_) return;
    // Set before the handler runs, so a second end report arriving during or after it is ignored
    // for as long as the flag stays set.
    hasTriggeredEnd_ = true;
    log::line("CALLBACK", "Calling onVideoEnded");
    if (onVideoEnded_) onVideoEnded_();
}

void VideoPlayer::setErrorMessage(std::optional<QString> message) {
    publish(errorMessage_, message, &VideoPlayer::errorMessageChanged);
}

// A paused clip can have isPlaying still true, so the pause flag is checked as well: playing and
// paused together allow play but not pause.
bool VideoPlayer::canPlay() const { return isFileLoaded_ && (!playbackState_.isPlaying || playbackState_.isPaused); }

bool VideoPlayer::canPause() const { return playbackState_.isPlaying && !playbackState_.isPaused; }

// A loaded clip that is neither playing nor paused can still be stopped when its position is past
// zero.
bool VideoPlayer::canStop() const {
    return isFileLoaded_ && (playbackState_.isPlaying || playbackState_.isPaused || playbackState_.currentTime > 0);
}

// Takes the player apart in an order that matters: first the timers and the other users of the
// engine handle, then the engine's callbacks, then the clip work still running, and the engine
// itself last. Must run on the thread the player belongs to.
void VideoPlayer::cleanup() {
    Q_ASSERT(QThread::currentThread() == thread());
    stopTimer(updateTimer_);
    stopTimer(genlockTimer_);
    stopTimer(deviceMetricsTimer_);
    stopTimer(audioLevelsTimer_);
    if (notificationObserver_) disconnect(notificationObserver_);
    webRenderer_->stopAll();
    // The gate and the preview source were given the raw handle at construction, so both let go of
    // it before the engine is destroyed.
    liveSynthGate_.setPlayerRef(nullptr);
    previewSource_->close();

    // With two players, tearing down the older one must not clear the newer one's entry.
    if (currentInstancePointer() == this) currentInstancePointer() = nullptr;
    if (playerRef_ != nullptr) {
        // No report may reach this object once it is gone, and no load, cue or play may
        // still be using the engine when it is destroyed.
        player_set_callback_context(playerRef_, nullptr, nullptr, nullptr);
        clipWork_.drain();
        player_destroy(playerRef_);
        // A null handle makes a second cleanup() skip the engine's teardown instead of destroying
        // it twice.
        playerRef_ = nullptr;
    }
}

}  // namespace orvelo
