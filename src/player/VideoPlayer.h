#pragma once

// The application's one handle on the playback engine. It owns the engine player, turns
// the engine's state into published values that the views observe (changed on the main
// thread only, and only when they change), carries the engine's clip-ended and
// gate-ready reports to the main thread, runs clip loads, cues and starts of playback on one
// background worker (no engine call that may wait on a file or a decode runs on the main
// thread), and forwards every other operation through the engine's C interface.

#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/player_api.h"
#include "model/PlaylistTypes.h"
#include "model/VideoFileInfo.h"
#include "player/ClipWorker.h"
#include "player/PlaybackState.h"
#include "player/PollDiagnostics.h"
#include "player/PreviewFrameSource.h"
#include "player/SeekDurations.h"
#include "player/VideoPlayerServices.h"
#include "settings/SettingsEnums.h"
#include "web/LiveFrameReceiver.h"
#include "web/LiveSynthPushGate.h"

namespace orvelo {

class PlayerPreviewSource;
class PollTimer;
class WebRenderCoordinator;

// The eleven timecode-output settings, in the order they are handed to the engine.
struct TimecodeOutputSettings {
    bool embedSDI = true;
    bool sdiAbsolute = false;
    bool outputLTC = false;
    bool ltcAbsolute = false;
    int ltcChannel = 16;
    double ltcLevelDB = -6;
    bool analogLTCAbsolute = true;
    bool xlrLtcEnabled = false;
    int xlrLtcChannel = 8;
    double xlrLtcLevelDB = -10;
    bool xlrLtcRelative = false;  // handed unchanged to the XLR absolute-mode setter

    static TimecodeOutputSettings fromAppSettings(const AppSettings& settings);
};

// What the 0.2 s device poll publishes.
struct DeviceMetrics {
    double deviceFPS = 0;
    double deviceSmoothness = 1.0;
    std::int64_t deviceFramesWritten = 0;
    int deviceFrameIndex = 0;
    int deviceBufferLevel = 0;
    int deviceBufferCapacity = 0;
    std::int64_t framesDropped = 0;
    int ramBufferLevel = 0;
    int ramBufferCapacity = 0;

    friend bool operator==(const DeviceMetrics&, const DeviceMetrics&) = default;
};

class VideoPlayer : public QObject, public LiveFrameReceiver {
    Q_OBJECT
    Q_PROPERTY(bool isFileLoaded READ isFileLoaded NOTIFY isFileLoadedChanged)
    Q_PROPERTY(bool isAJADeviceReady READ isAJADeviceReady NOTIFY isAJADeviceReadyChanged)
    Q_PROPERTY(bool isInternalSeeking READ isInternalSeeking NOTIFY isInternalSeekingChanged)
    Q_PROPERTY(QString genlockStatusText READ genlockStatusText NOTIFY genlockStatusTextChanged)
    Q_PROPERTY(double genlockFramerate READ genlockFramerate NOTIFY genlockFramerateChanged)
public:
    static constexpr int kAudioChannelCount = 16;
    using ChannelMutes = std::array<bool, kAudioChannelCount>;
    using Handler = std::function<void()>;
    // Whether the engine accepted a load or cue, or started playing; called on the main thread
    // once per request, and not at all for a request that a newer load or cue superseded.
    using CueDone = std::function<void(bool cued)>;
    using PlayDone = std::function<void(bool started)>;
    // Whether the engine made the pre-rolled clip the current one; called on the main thread
    // once, and not at all when a newer load or cue superseded the switch.
    using SwitchDone = std::function<void(bool switched)>;

    // Main thread. Creates the engine player, registers its reports and starts the three
    // device-side polls.
    explicit VideoPlayer(VideoPlayerServices services, QObject* parent = nullptr);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The player that registered its reports last and still lives; null when none.
    static VideoPlayer* currentInstance();
    // True when BRENNASCOPE_POLLDIAG was set, whatever its value, as this player was made.
    bool pollDiagOn() const { return pollDiag_.has_value(); }

    // ---- Published state (main thread) ------------------------------------------------
    orvelo_player* playerRef() const { return playerRef_; }
    const VideoFileInfo& fileInfo() const { return fileInfo_; }
    const PlaybackState& playbackState() const { return playbackState_; }
    bool isFileLoaded() const { return isFileLoaded_; }
    bool isAJADeviceReady() const { return isAJADeviceReady_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const QString& genlockStatusText() const { return genlockStatusText_; }
    double genlockFramerate() const { return genlockFramerate_; }
    const DeviceMetrics& deviceMetrics() const { return deviceMetrics_; }
    const ChannelMutes& audioChannelMuted() const { return audioChannelMuted_; }
    bool isInternalSeeking() const { return isInternalSeeking_; }
    WebRenderCoordinator& webRenderer() const { return *webRenderer_; }
    LiveSynthPushGate& liveSynthGate() { return liveSynthGate_; }

    // Main-window hooks, called on the main thread.
    void setOnVideoEnded(Handler handler) { onVideoEnded_ = std::move(handler); }
    void setOnGateReady(Handler handler) { onGateReady_ = std::move(handler); }
    // The end handler runs at most once until this is cleared (the main window clears it
    // before each cue; loads, plays and seeks by time clear it too).
    bool hasTriggeredEnd() const { return hasTriggeredEnd_; }
    void setHasTriggeredEnd(bool triggered) { hasTriggeredEnd_ = triggered; }
    // The forward rate last handed to the engine.
    int shuttleRateShadow() const { return shuttleRateShadow_; }

    bool canPlay() const;
    bool canPause() const;
    bool canStop() const;

    // ---- Polling ------------------------------------------------------------------------
    void startUpdates();
    void updatePlaybackState();

    // ---- Clips ----------------------------------------------------------------------------
    // Accepts the request and loads on the background worker; the outcome is published on
    // the main thread later. A newer load supersedes an older one's result. `cueBlack`, when
    // given, says whether the clip's first frame shows in black; it is set on the worker, in
    // order after the work handed over before. `done` hears whether the engine took the clip,
    // after its outcome is published.
    bool loadVideoFile(const QString& path, const std::optional<QString>& linkedAudio = std::nullopt,
                       double stillDuration = 0, std::optional<bool> cueBlack = std::nullopt, CueDone done = {});
    // The published state reads unloaded at once; the engine unloads on the worker, after the
    // load or cue in flight, whose result is dropped.
    void unloadFile();
    // Waits until the engine has run the work handed to the worker (a device re-engaged
    // after an unload). Never for an operator's transport action.
    void waitForClipWork() { clipWork_.waitForWork(); }
    // Accepts the cue (false only without an engine) and runs it on the background worker:
    // the file opens there and the frame at `startFrame` goes to the output, black instead
    // when `cueBlack` says so (without it the engine's flag keeps its value). A newer load or
    // cue supersedes it. A cue the engine refuses, or whose first picture it cannot read, puts
    // the engine's reason in the error message.
    bool preloadAndShowFirstFrame(const QString& path, std::int64_t startFrame,
                                  const std::optional<QString>& linkedAudio = std::nullopt, double stillDuration = 0,
                                  std::optional<bool> cueBlack = std::nullopt, CueDone done = {});
    // A load, cue, seek or start handed to the background worker has not finished yet.
    bool clipWorkPending() const { return clipWork_.busy(); }
    // The file of the newest load or cue while its outcome is not yet published; none
    // otherwise. Meanwhile the clip before it stays on air.
    const std::optional<QString>& clipInFlight() const { return clipInFlight_; }
    // How many loads and cues the engine has refused so far. The engine keeps the clip on air
    // through a refusal, so what was asked for the refused clip (a play or seek waiting for
    // it, a reserved start) is dropped rather than falling on the clip on air; a caller's own
    // follow-ups compare this count with the one at their load.
    std::uint64_t refusedClips() const { return refusedClips_; }
    // Seeks asked for so far, each load or cue counting as one: a change since a moment
    // means the playhead was moved or the clip replaced since then.
    std::uint64_t seekRequests() const { return frameSeekTickets_; }
    // How long recent frame seeks took from the request until the sought frame was ready (the
    // longest of the last few); 0 before the first landed.
    std::int64_t recentSeekNs() const { return seekDurations_.longestRecentNs(); }
    // Runs the action once nothing is pending (at once when nothing is).
    void whenClipWorkSettled(std::function<void()> action) { clipWork_.whenIdle(std::move(action)); }
    bool syncCurrentFileInfo(bool updateState);
    bool isFileInfoFresh(const QString& path) const;
    std::optional<QString> getCurrentFilePath() const;

    // ---- Transport --------------------------------------------------------------------------
    // Starts playback on the background worker, after the load, cue or seek in flight has
    // finished and been published; true when accepted. The start gate is chosen now.
    bool play(PlayDone done = {});
    // The same start from the frame, sought first through the mirror's seek gate.
    bool playFromFrame(std::int64_t frame, PlayDone done = {});
    // A start asked for has not reached the engine yet: reserved, waiting for a cue, or
    // running now.
    bool isStartPending() const { return isStartReserved() || (startPending_ && clipWork_.busy()); }
    // A start asked for before it can be handed over (an activation's automatic start after
    // its cue, a play pressed while a cue is in flight) is reserved at once and claimed when
    // it is due. The operator's later transport command withdraws it, so that the later
    // command wins; a newer load or cue drops it too. Claiming answers whether the start is
    // still wanted, and ends the reservation either way.
    std::uint64_t reserveStart();
    bool claimStart(std::uint64_t reservation);
    void withdrawStart();
    bool isStartReserved() const;
    // A pause asked for while a load, cue, seek or start is in flight follows it on the
    // worker, in order, and answers true.
    bool pause();
    bool isPlaying() const;
    bool isPaused() const;
    // Seeks run on the background worker, in order after the work handed over before. They
    // answer true once handed over (not the engine's outcome) and false at once when there
    // is no clip, loaded or on its way. A frame seek not yet begun gives way to a later one,
    // the player reads as seeking until the last one has landed, and a seek asked for
    // before a newer load or cue is dropped. A seek by time works its frame out against the
    // clip in flight once that is published.
    bool seekToTime(double seconds);
    bool seekToFrame(std::int64_t frame);
    // As seekToFrame, the frame landed on shown in black (a start-in-black row sent back
    // to its start); the two stay together on the worker.
    bool seekToFrameInBlack(std::int64_t frame);
    // Makes the pre-rolled next clip the current one, on the background worker; on success
    // the published file information is the new clip's before `done` runs. False at once
    // without an engine.
    bool switchToNextVideo(SwitchDone done = {});
    void setPlaybackRate(int rate);
    void setLooping(bool looping);
    bool isLooping() const;
    void setLoopRange(std::int64_t inFrame, std::int64_t outFrame);
    void startReverse(int step);
    void stopReverse();
    bool isReversing() const;
    void setReviewMode(bool enabled);
    std::int64_t currentFrameNumberLive() const;

    // The next 500 ms-style wall-clock boundary at least the lead ahead, expressed in the
    // engine's start-gate clock.
    static std::int64_t quantizedWallGateNs(int gridMs, int minLeadMs);

    // ---- Next clip ------------------------------------------------------------------------
    // May be called from a background thread; touches no published state.
    bool preloadNextVideo(const QString& path, bool shouldLoop, std::int64_t inFrame, std::int64_t outFrame,
                          bool cueBlackOnArrival, const std::optional<QString>& linkedAudio, double stillDuration,
                          double ftbIn, double ftbOut, double gainDB);
    void updateNextVideoLoopSetting(bool loop);
    void clearNextVideoPreload();

    // ---- Start gate, cue in black, fades and transitions ----------------------------------
    void armStartGate(std::int64_t instantNs);
    void cancelStartGate();
    std::int64_t alignedPlayDeadlineWallNs(double leadMs) const;
    bool cueBlackFrame();
    void clearCueBlack();
    void setFTB(double inSeconds, double outSeconds);
    void setOutgoingTransition(TransitionType type, double seconds, TransitionDirection direction,
                               std::uint32_t colorRGB);
    void setClipGain(double dB);

    // ---- Output device ----------------------------------------------------------------------
    // The device comes from the stored output choice; the index is not used.
    bool initializeAJADevice(int deviceIndex = 0);
    void shutdownAJADevice();
    // The attached device is given the configured format, or the one it lists nearest to it.
    void setDefaultOutputFormat(AJAOutputFormat format);
    AJAOutputFormat listedOutputFormat(AJAOutputFormat configured) const;
    void setIdleContent(AJAIdleContent content);
    void setIdleImagePath(const QString& path);
    void setAJAOutputMode(AJAOutputMode mode);
    void setKeyFill(bool enabled, bool external);
    void setRamBufferDepth(int frames);
    QString activeOutputKindString() const;
    std::optional<QString> lastAJAError() const;
    // Why another output than the chosen one is on air; none while the chosen one is.
    std::optional<QString> attachNotice() const;
    std::optional<QString> attachedDeviceName() const;
    std::optional<QString> genlockStatus() const;
    bool deviceSupportsOutputFormat(int width, int height, double fps) const;
    struct ReferenceLock {
        int status = -1;  // -1 unknown, 0 compatible, 1 incompatible
        double refFps = 0;
    };
    ReferenceLock referenceLockCheck(double fps) const;

    // ---- Audio and timecode -----------------------------------------------------------------
    void setAudioChannelMuted(int channel, bool muted);
    void toggleAudioChannelMute(int channel);
    void setAudioRouting(const std::array<int, kAudioChannelCount>& sdiMap, bool deviceEnabled);
    void setMonitorRouting(const std::array<int, kAudioChannelCount>& map, int laneCount);
    void setMonitorAudio(bool enabled, const QString& deviceUID);
    // The rate the monitor's stream runs at, in hertz; 0 for the engine's own.
    void setMonitorSampleRate(double hz);
    void setMonitorAudioDelayMs(int milliseconds);
    void applyTimecodeSettings(const TimecodeOutputSettings& settings);

    // ---- Live pages and preview -------------------------------------------------------------
    OutputRaster synthOutputRaster() const override;
    void dropLiveSynth(const QString& rowKey) override;
    bool refreshCuedLiveSynth() override;
    // From the preview's refresh thread: appends up to 8 queued frames, oldest first.
    PreviewDrain drainPreviewFrames(std::vector<EnginePicture>& into);
    // The same drain as a source the preview can hold; it drains nothing once this
    // player is torn down.
    std::shared_ptr<PreviewFrameSource> previewFrameSource() const;

signals:
    // The clip of this player ended (posted once per engine report, on the main thread).
    void videoDidEnd();

    void fileInfoChanged();
    void playbackStateChanged();
    void isFileLoadedChanged();
    void isAJADeviceReadyChanged();
    void errorMessageChanged();
    void genlockStatusTextChanged();
    void genlockFramerateChanged();
    void deviceMetricsChanged();
    void audioChannelMutedChanged();
    void isInternalSeekingChanged();
    void clipInFlightChanged();
    // The last seek asked for has landed (or the engine refused it) and the published state
    // is the engine's: a view that moved ahead of the engine follows where it stands.
    void seekLanded();

private:
    // Engine reports, called on engine threads with this player as context.
    static void videoEndedCallbackFunction(void* context);
    static void gateReadyCallbackFunction(void* context);

    void setupVideoEndedCallback();
    void setupNotificationObserver();
    void handleVideoDidEnd();
    void startGenlockPolling();
    void startDeviceMetricsPolling();
    void startAudioLevelsPolling();
    void startPoll(PollTimer*& timer, const char* name, std::chrono::nanoseconds period, void (VideoPlayer::*poll)());
    void pollAudioLevels();
    void pollDeviceMetrics();
    void pollGenlock();
    void stopTimer(PollTimer*& timer);
    void pushInitialEngineSettings();
    void cleanup();

    // `reason` is the engine's account of a failed load, shown after the file name.
    void finishLoad(std::uint64_t generation, bool loaded, const QString& fileName, const QString& reason,
                    const CueDone& done);
    void finishCue(std::uint64_t generation, bool shown, const QString& fileName, const QString& reason,
                   const CueDone& done);
    bool requestPlay(std::optional<std::int64_t> fromFrame, PlayDone done);
    void finishPlay(std::uint64_t generation, bool started, const PlayDone& done);
    // A load or cue the engine refused: what waits for its clip is dropped.
    void noteRefusedClip();
    // The start gate of the next play, taken from the mirror or the quantised grid.
    struct PlayGate {
        enum class Kind { none, hold, instant } kind = Kind::none;
        std::int64_t instantNs = 0;
    };
    PlayGate takePlayGate();
    void updateFileInfo();
    void publishDeviceReady();
    // A load or cue (or an unload) supersedes the work handed over before, seeks included.
    std::uint64_t supersedeClipWork();
    // A frame seek handed over and not yet begun; a later one takes its place.
    struct PendingFrameSeek {
        std::int64_t frame = 0;
        bool inBlack = false;
        std::int64_t seekGateNs = 0;      // the mirror's start instant after the seek (0: none)
        std::optional<double> settleFps;  // a seek by time: settles at this rate once landed
        std::uint64_t generation = 0;     // the load or cue it was asked for under
        std::uint64_t ticket = 0;         // the seek's place among those asked for
    };
    bool requestFrameSeek(std::int64_t frame, bool inBlack, std::optional<double> settleFps);
    // On the worker: runs the frame seek waiting in the slot, if any.
    ClipWorker::Finish runFrameSeek(orvelo_player* handle);
    void finishFrameSeek(const PendingFrameSeek& seek, bool landed, std::int64_t tookNs);
    void settleSeek(std::uint64_t ticket, std::int64_t frame, double fps);
    void finishSwitch(std::uint64_t generation, bool switched, const SwitchDone& done);

    template <typename T, typename Signal>
    void publish(T& stored, const T& value, Signal changed) {
        Q_ASSERT(QThread::currentThread() == thread());
        if (stored == value) return;
        stored = value;
        emit(this->*changed)();
    }

    VideoPlayerServices services_;
    orvelo_player* playerRef_ = nullptr;
    WebRenderCoordinator* webRenderer_ = nullptr;
    LiveSynthPushGate liveSynthGate_;
    std::shared_ptr<PlayerPreviewSource> previewSource_;

    VideoFileInfo fileInfo_;
    PlaybackState playbackState_;
    bool isFileLoaded_ = false;
    bool isAJADeviceReady_ = false;
    std::optional<QString> errorMessage_;
    QString genlockStatusText_;
    double genlockFramerate_ = 0;
    DeviceMetrics deviceMetrics_;
    ChannelMutes audioChannelMuted_{};
    bool isInternalSeeking_ = false;
    std::optional<QString> clipInFlight_;

    PollTimer* updateTimer_ = nullptr;
    std::optional<PollDiagnostics> pollDiag_;
    PollTimer* genlockTimer_ = nullptr;
    PollTimer* deviceMetricsTimer_ = nullptr;
    PollTimer* audioLevelsTimer_ = nullptr;
    QMetaObject::Connection notificationObserver_;

    Handler onVideoEnded_;
    Handler onGateReady_;
    bool hasTriggeredEnd_ = false;
    int shuttleRateShadow_ = 1;

    // The frame seek waiting for the worker (shared with it, so guarded), and the ticket of
    // the last seek asked for (main thread). Declared before the worker, which drains first.
    std::mutex frameSeekMutex_;
    std::optional<PendingFrameSeek> pendingFrameSeek_;
    std::uint64_t frameSeekTickets_ = 0;
    SeekDurations seekDurations_;

    // Loads, cues, seeks and starts run one at a time on this worker; a result whose
    // generation is no longer the latest is dropped.
    ClipWorker clipWork_;
    // Set by a start asked for, cleared when it has run or was refused; only meaningful while
    // the worker is busy (a superseded start never reports back).
    bool startPending_ = false;
    // The reserved start (0: none) and the load or cue it follows.
    std::uint64_t reservedStart_ = 0;
    std::uint64_t reservedStartGeneration_ = 0;
    std::uint64_t startReservations_ = 0;
    std::uint64_t refusedClips_ = 0;
};

}  // namespace orvelo
