#pragma once

// The private state of VideoFilePlayer, in groups, each with the lock that guards it.
//
// Lock order where two are held together:
//   next-clip mutex -> media mutex -> preview mutex -> sink mutex.
// No engine lock is held while a thread waits for the output's next frame slot.
//
// Members are destroyed in reverse order of declaration.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioCadence.h"
#include "engine/ClipReader.h"
#include "engine/DecodedFrameQueue.h"
#include "engine/FourCC.h"
#include "engine/IDeviceSink.h"
#include "engine/IVideoOutputSink.h"
#include "engine/MediaSource.h"
#include "engine/PixelBuffer.h"
#include "engine/PlaybackThread.h"
#include "engine/PreviewFifo.h"
#include "engine/RingBuffer.h"
#include "engine/VideoFileInfo.h"
#include "engine/VideoFilePlayer.h"

namespace orvelo::engine {

// One written frame on its way to the output, for the display lag.
struct DisplayLagEntry {
    int64_t frame = 0;
    RetainedPixelBuffer picture;
    uint64_t sequence = 0;
};

struct VideoFilePlayer::Impl {
    // The frame queue's capacity while a live page is the current clip, so that new
    // page pictures reach the output within three frames.
    static constexpr int kLiveSynthQueueCapacity = 3;

    Impl();
    // Runs cleanup().
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Stops everything and releases the clip and the sink. Harmless when repeated.
    void cleanup();
    // Releases the current clip's media; every load, unload and cleanup runs it first.
    void cleanupAVFoundation();

    // With the sink mutex held: the current sink as a device, or null for the preview
    // (or no sink at all).
    IDeviceSink* deviceSinkLocked() const;
    // Configures the current sink for the loaded clip; false when it refuses the format.
    bool configureSinkForCurrentClip();
    // Under the sink mutex: the device's answer, or the fallback without a device.
    template <typename Result, typename Query>
    Result askDeviceSink(Result fallback, Query query) const {
        std::lock_guard lock(sinkMutex);
        IDeviceSink* device = deviceSinkLocked();
        return device != nullptr ? query(*device) : fallback;
    }
    // Swaps the current sink under the sink mutex and shuts the previous one down and
    // deletes it outside the mutex. Null leaves the player without a sink, so that an
    // attach can release a device before it opens one again.
    void installSink(std::unique_ptr<IVideoOutputSink> next);
    void clearSinkHoldImage();
    void abortSinkWaits();
    // The caller holds the preview mutex.
    void clearPreviewFifoLocked();

    // The clip information is written by loading and read by the application's polls.
    void storeFileInfo(const VideoFileInfo& info, const std::string& path);
    VideoFileInfo fileInfoSnapshot() const;
    std::string currentFilePathSnapshot() const;

    // Marks one live frame push as inside the player while it lives, so that
    // destruction waits for it. A push that arrives during destruction is refused.
    class LivePushScope {
    public:
        explicit LivePushScope(Impl& impl);
        ~LivePushScope();
        LivePushScope(const LivePushScope&) = delete;
        LivePushScope& operator=(const LivePushScope&) = delete;
        bool admitted() const { return admitted_; }

    private:
        Impl& impl_;
        bool admitted_;
    };

    // Clip loading: opening a movie, choosing its decode format, showing a parked
    // frame and rebuilding the reader after a seek.
    void setPendingLoadMedia(const std::string& linkedAudio, double stillDuration);
    void takePendingLoadMedia(std::string& linkedAudio, double& stillDuration);
    bool loadFile(const std::string& path, const std::string& linkedAudio, double stillDuration);
    void detectDecodeFormats();
    // 0 when a reader of that pixel format (and audio configuration, -1 for none) works.
    int64_t tryReader(uint32_t pixelFormat, int32_t audioConfig);
    // The four characters of a code, most significant byte first; "0" for 0.
    static std::string fourCCText(uint32_t code);
    void extractFileInfo(const std::string& path);
    bool extractAndShowFirstFrame(int64_t startFrame);
    bool unloadFileToIdle();
    bool buildReaderAtTime(double seconds);
    bool recreateReaderAtFrame(int64_t frame, bool skipExactOpen);
    // Runs the parked-frame show off the caller's thread; one at a time, joined by cleanup().
    void startFirstFrameWork(int64_t startFrame);
    void joinFirstFrameWork();
    void setLoadError(const std::string& text);

    // Playback threads: the decoder fills the frame queue, the emit thread paces it out.
    void decoderLoop();
    void playbackLoop();
    // Fills one queue slot for `frame` from its picture: generation, timecodes, audio.
    void buildSlot(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame);
    // Waits at an armed start gate; `label` names the wait in the log.
    void waitForStartGateIfArmed(const char* label, uint64_t generation);
    // The caller holds the preview mutex.
    void pushPreviewFifoLocked(const RetainedPixelBuffer& picture);
    void drainDisplayLag();

    // Frame writing.
    void emitFrameWithAudio(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes, bool afterSeek,
                            const uint8_t* monitorAudio, size_t monitorBytes, int monitorLanes);
    bool emitFrame(const RetainedPixelBuffer& picture, bool flushFirst, int64_t forSynthGeneration);
    // The caller holds the sink mutex. Empty when the frame must be dropped.
    RetainedPixelBuffer convertForOutputIfNeeded(const RetainedPixelBuffer& picture);
    // The caller holds the sink mutex: `bytes` zero bytes that stay zero.
    const uint8_t* silenceLocked(std::vector<uint8_t>& scratch, size_t bytes);
    void resetSinkDropBaseline();
    void suppressSinkDropReporting(int frames);
    void armSinkStartupDropGrace(int frames, int tolerance);
    void armSinkFpsWarmup(int frames);

    // Transport.
    bool startPlayback(bool useExistingReader);
    // Tries the fallback decode formats after the reader refused to start; true when
    // one started.
    bool escalateDecodeFormat(double resumeSeconds, int errorCode);
    // Never from the emit or decoder thread.
    void stopPlaybackThread();
    void cleanupReaderOnly();
    bool performSeekToFrameInPlaybackThread(int64_t frame, double fps);
    bool performSeekInPlaybackThread(double seconds);
    // Shows the first picture of a freshly built reader after a stopped seek.
    void showFirstSampleAfterSeek();
    // The frame queue's capacity for a RAM buffer depth and the current clip.
    int queueCapacityFor(int depth) const;
    bool currentClipIsLiveSource() const;
    // The clip's frame count, read without copying the clip information.
    int64_t totalFramesSnapshot() const;
    // The clip's own audio plays with its pictures.
    bool clipAudioAttached() const;

    // Media objects of the current clip are declared here, first, so that they go last.
    // The asset is the opened file, the tracks belong to it; the reader decodes the
    // pictures that play. Guarded by the media mutex while replaced or read.
    std::unique_ptr<MediaSource> asset;
    const AVStream* videoTrack = nullptr;
    const AVStream* audioTrack = nullptr;
    std::vector<const AVStream*> audioTracks;
    std::unique_ptr<ClipReader> reader;
    // A sample read ahead by a seek recovery, and the frame number it stands for.
    std::optional<ReadSample> carriedSample;
    int64_t carriedFrame = 0;
    // Why the last load failed, for the operator; empty after a load that worked.
    mutable std::mutex loadErrorMutex;
    std::string loadError;
    std::thread firstFrameWorker;

    // Output. The sink is current from construction to cleanup; the sink mutex guards
    // the pointer and every call through it.
    std::unique_ptr<IVideoOutputSink> sink;
    mutable std::mutex sinkMutex;
    std::atomic<int64_t> bmdOutputConnector{0};
    mutable std::mutex outputTextMutex;
    std::string lastOutputError;
    std::string attachedDeviceName;
    VideoFormatSpec outputFormat{3840, 2160, 29.97, false};
    // True: the device keeps the output format; false: it follows each clip.
    std::atomic<bool> fixedOutputFormat{false};
    std::atomic<bool> keyEnabled{false};
    std::atomic<bool> keyExternal{true};
    std::atomic<bool> keyFillActive{false};

    // The load in preparation: linked audio and still duration, consumed by the next load.
    std::mutex pendingLoadMutex;
    std::string pendingLinkedAudioPath;
    double pendingStillDuration = 0;

    // The idle picture.
    DeviceIdleKind idleKind = DeviceIdleKind::Black;
    std::string idleText;
    std::string idleImagePath;

    // Transport.
    std::atomic<bool> playing{false};
    std::atomic<bool> paused{false};
    std::atomic<int64_t> currentFrame{0};
    std::atomic<int32_t> playbackRate{1};
    std::atomic<bool> looping{false};

    // The media mutex guards the reader while it is replaced, cancelled or read from
    // another thread.
    std::mutex mediaMutex;
    std::atomic<uint32_t> decodeFormat{kPixelFormatV210};
    // Which audio reader configuration works for this clip; -1 = the clip plays silent.
    std::atomic<int32_t> audioReaderConfig{0};
    std::atomic<bool> fileLoaded{false};
    // A still image, audio-only file or live frame source is the current clip.
    std::atomic<bool> isSynthClip{false};
    std::string linkedAudioPath;
    double readerStartSeconds = 0;

    // Clip information.
    mutable std::mutex fileInfoMutex;
    VideoFileInfo fileInfo;
    std::string currentFilePath;

    // Preview: the picture now on the output and the pictures waiting for the on-screen
    // preview.
    mutable std::mutex previewMutex;
    RetainedPixelBuffer currentFramePicture;
    PreviewFifo previewFifo;

    // Playback run. The flags and positions are shared by the caller's thread, the
    // decoder and the emit thread.
    DecodedFrameQueue frameQueue;
    PlaybackThread decoderThread;
    PlaybackThread emitThread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> decoderStopRequested{false};
    std::atomic<bool> decoderRunning{false};
    // The number of the next frame the decoder queues.
    std::atomic<int64_t> decoderPosition{0};
    // Raised by every frame seek; frames carry the generation they were decoded under.
    std::atomic<int64_t> seekGeneration{0};
    std::atomic<int64_t> generationAtRunStart{0};
    std::atomic<bool> seekPending{false};
    std::atomic<double> pendingSeekTime{-1.0};
    // The frame a frame seek lands on, for the emit thread's publication hold; -1 none.
    std::atomic<int64_t> seekHoldTarget{-1};
    std::atomic<int64_t> trimIn{-1};
    std::atomic<int64_t> trimOut{-1};
    std::atomic<bool> reviewMode{false};
    std::atomic<bool> startPaused{false};
    std::atomic<bool> flushedOnPause{false};
    std::atomic<int32_t> ramBufferDepth{DecodedFrameQueue::kDefaultCapacity};
    // Set by a seamless switch: the device's queue level at the switch (-1 none).
    std::atomic<bool> switchHappened{false};
    std::atomic<int32_t> deviceLevelAtSwitch{-1};
    std::atomic<bool> nextClipPreRolled{false};
    std::atomic<bool> deviceAudioEnabled{true};
    std::atomic<int64_t> synthGeneration{0};
    // Start gate: 0 disarmed, INT64_MAX holds until an instant arrives, else the engine
    // clock instant the first frame leaves at; only frames of at least the minimum
    // generation wait.
    std::atomic<int64_t> startGateInstantNs{0};
    std::atomic<uint64_t> startGateMinGeneration{0};
    // The output's rate as configured, handed to the preview as its pace.
    std::atomic<double> configuredOutputRate{0};
    // The rate a frame's write time is measured against.
    std::atomic<double> frameBudgetRate{0};
    // Chosen at the start of a run under the sink mutex and read by the emit thread
    // without it: they change only while the emit thread is stopped.
    IDeviceSink* devicePacingSink = nullptr;
    IVideoOutputSink* fallbackPacingSink = nullptr;
    // The output rate and mode the run started with.
    double runOutputRate = 0;
    bool runFixedOutput = false;

    // Owned by the decoder thread.
    AudioCadence audioCadence;
    // Lanes of the monitor output.
    std::atomic<int32_t> monitorChannels{2};

    // Owned by the emit thread (and by whoever runs while it is stopped): the written
    // frames not yet on the output, oldest first.
    RingBuffer<DisplayLagEntry> displayLag{64};
    uint64_t displayLagSequence = 0;
    uint64_t lastPreviewedSequence = 0;
    bool lagPrimed = false;

    // Guarded by the sink mutex: zero-filled scratch audio, and the write timing.
    std::vector<uint8_t> silentPlayedAudio;
    std::vector<uint8_t> silentSingleAudio;
    double writeTimingConvertSeconds = 0;
    double writeTimingWriteSeconds = 0;
    int32_t writeTimingCount = 0;

    // Reports to the application, called on engine threads.
    std::atomic<Callback> videoEndedCallback{nullptr};
    std::atomic<Callback> gateReadyCallback{nullptr};

    // Lifetime guards.
    std::atomic<bool> destroying{false};
    std::atomic<int32_t> livePushesInFlight{0};
    std::atomic<bool> cleanupInProgress{false};
};

}  // namespace orvelo::engine
