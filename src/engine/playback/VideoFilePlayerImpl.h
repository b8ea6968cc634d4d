#pragma once

// The private state of VideoFilePlayer: the parts it is made of, each owning its fields
// and its lock (their headers say which lock guards what), and the operations that work
// across them. A new capability arrives as a new part.
//
// Lock order where two are held together:
//   next-clip mutex -> media mutex -> preview mutex -> sink mutex.
// The parts' other locks are leaves: nothing else is taken while one is held.
// No engine lock is held while a thread waits for the output's next frame slot.
//
// Members are destroyed in reverse order of declaration: the clip's media go after
// everything that uses them; only the clip's information, which they read, outlives them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/MonitorAudio.h"
#include "engine/audio/ProgrammeAudio.h"
#include "engine/base/DecodedFrameQueue.h"
#include "engine/base/PixelBuffer.h"
#include "engine/media/ClipInformation.h"
#include "engine/output/DeviceSinkFactory.h"
#include "engine/output/DisplayLag.h"
#include "engine/output/FrameSlotBuilder.h"
#include "engine/output/TimecodeOutputs.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/picture/FadeStage.h"
#include "engine/picture/FrameConverter.h"
#include "engine/picture/FrameDiagnosticDump.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/picture/V210Converter.h"
#include "engine/playback/BlackCue.h"
#include "engine/playback/BufferMonitor.h"
#include "engine/playback/ClipMedia.h"
#include "engine/playback/FirstFrameWorker.h"
#include "engine/playback/IdleOutput.h"
#include "engine/playback/LiveFrameCache.h"
#include "engine/playback/LoadHandoff.h"
#include "engine/playback/NextClipHandoff.h"
#include "engine/playback/NextClipSlot.h"
#include "engine/playback/ParkedLanding.h"
#include "engine/playback/PlaybackRun.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/PlayerLifetime.h"
#include "engine/playback/ReversePlayback.h"
#include "engine/playback/SeekHandoff.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/StartGate.h"
#include "engine/playback/SyntheticClip.h"
#include "engine/playback/TransitionWindow.h"
#include "engine/playback/TransportState.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/WrittenFrames.h"

namespace orvelo::engine {

class VideoFilePlayer::Impl final : public PlayerFrameWriter {
public:
    // The frame queue's capacity while a live page is the current clip, so that new
    // page pictures reach the output within three frames.
    static constexpr int kLiveSynthQueueCapacity = 3;

    // The preview is the sink until a device is attached.
    Impl();
    // Runs cleanup().
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // --- The parts ---
    ClipMedia& media() { return media_; }
    LoadError& loadError() { return loadError_; }
    PendingLoad& pendingLoad() { return pendingLoad_; }
    SinkSlot& sink() { return sink_; }
    TransportState& transport() { return transport_; }
    SyntheticClip& synth() { return synth_; }
    LiveFrameCache& liveCache() { return liveCache_; }
    V210Converter& liveV210Converter() { return liveV210Converter_; }
    ClipInformation& clipInfo() { return clipInfo_; }
    PreviewFeed& preview() { return preview_; }
    DecodedFrameQueue& frameQueue() { return frameQueue_; }
    PlaybackRun& run() { return run_; }
    SeekHandoff& seeks() { return seeks_; }
    NextClipHandoff& nextClip() { return nextClip_; }
    NextClipSlot& nextSlot() { return nextSlot_; }
    StartGate& startGate() { return startGate_; }
    FrameSlotBuilder& slotBuilder() { return slotBuilder_; }
    TimecodeOutputs& timecodeOutputs() { return timecodeOutputs_; }
    MonitorAudio& monitorAudio() { return monitorAudio_; }
    BufferMonitor& bufferMonitor() { return bufferMonitor_; }
    PlayerLifetime& lifetime() { return lifetime_; }
    ReversePlayback& reverse() { return reverse_; }
    TransitionSettings& transitions() { return transitions_; }
    FadeStage& fades() { return fades_; }
    TransitionWindow& window() { return window_; }
    ProgrammeAudio& programmeAudio() { return programmeAudio_; }
    BlackCue& blackCue() { return blackCue_; }
    FrameConverter& producerConverter() { return producerConverter_; }

    // Stops everything and releases the clip and the sink. Harmless when repeated.
    void cleanup();

    // --- Outputs: attaching a device, detaching to the preview, idle output ---
    // Null puts createDeviceSink back.
    void setDeviceSinkMaker(DeviceSinkMaker maker);
    bool attachAJADevice(int index);
    bool attachOutputByStableID(const std::string& stableID);
    void detachToPreview();
    // False with a clip loaded, without a device or when the device refuses the idle
    // formats. `useDefaultFormat` false keeps the device's own format where it has one.
    bool engageIdleOutput(bool useDefaultFormat);
    void stopIdleThread();
    IdleOutput& idleOutput() { return idle_; }
    // Both fixed-mode converters to the default output raster.
    void configureFrameConverters();
    // On the decoder thread, in fixed mode: the picture fitted into the output format (a
    // keying clip's BGRA as it is); the picture itself when the converter gives nothing.
    RetainedPixelBuffer convertForOutputProducer(const RetainedPixelBuffer& picture);

    // --- Loading: opening a movie, its decode format and output, a parked frame ---
    // Opens and checks the new clip first; only one that loads replaces the clip on air.
    // False, with the reason in the load error and the clip on air untouched, otherwise.
    bool loadFile(const std::string& path, const std::string& linkedAudio, double stillDuration);
    // A load that failed: the reason for the operator, and nothing else changed.
    bool refuseLoad(const std::string& reason);
    // Stops the clip on air and lets it go, for a new one that has passed its checks.
    void releaseCurrentClip();
    void detectDecodeFormats();
    // Configures the current sink for the loaded clip; false when it refuses the format.
    bool configureSinkForCurrentClip();
    // Runs the parked-frame show off the caller's thread; one at a time, joined by cleanup().
    void startFirstFrameWork(int64_t startFrame);
    // False when the last first-frame work could not show its frame (loadError() says why).
    // A picture waiting for its agreed landing lands at once.
    bool joinFirstFrameWork();
    // The cue's own wait for its picture: one waiting for its agreed landing keeps waiting.
    bool awaitFirstFrameWork() { return firstFrameWorker_.join(); }
    ParkedLanding& parkedLanding() { return parkedLanding_; }
    bool extractAndShowFirstFrame(int64_t startFrame, const ParkedLanding::Ticket& landing = {});
    // On the first-frame thread: waits for the picture's agreed landing, on the output's slots.
    void awaitLanding(const ParkedLanding::Ticket& landing);
    bool unloadFileToIdle();

    // --- Synthetic clips: a still image, an audio-only file or a live page ---
    // `key` names the clip (the path, or a live page's key); the picture comes from
    // `imagePath` (black without one), the duration from `audioPath`, else `stillDuration`.
    bool loadSynthClip(const std::string& key, const std::string& imagePath, const std::string& audioPath,
                       double stillDuration, bool live);
    // The raster and rate synthetic clips are made at: the default output format's, each
    // part 1920, 1080 or 30 where unset.
    VideoFormatSpec synthOutputSpec() const;
    // A live page's first pictures at `width` × `height`: black until it has been painted.
    bool makeLiveSynthInitialPair(const std::string& key, int32_t width, int32_t height, SynthPictures& pictures,
                                  bool& fromCache);
    // The parked first frame of a synthetic clip, at `startFrame`.
    void cueSynthFirstFrame(int64_t startFrame, const ParkedLanding::Ticket& landing);
    // A seek while a synthetic clip is stopped: shows its picture at `frame`, or, for a
    // `frameSeek`, black where black is held or asked for (a seek by time always shows
    // the picture, as a movie's does); always true.
    bool synthSeekStopped(int64_t frame, bool frameSeek);
    // The timecode of the current frame, for the next picture the sink is given.
    void updateSinkTimecodeForCurrentFrame();

    // --- The next clip: pre-rolled outside the next-clip mutex, switched to seamlessly ---
    bool preloadNextMovie(NextClip clip, double gainDb, bool cueBlack);
    // A still, audio file or live page as the next clip: its picture made and converted here.
    bool preloadNextSynth(NextClip clip, double stillDuration, double gainDb, bool cueBlack);
    // A new reader at the slot's IN, built outside the mutex.
    void rebuildNextPreroll();
    void cleanupNextVideo();
    bool switchToNextVideo();
    // The switch's part for a synthetic next clip, taken out of the slot with the threads stopped.
    bool switchToNextSynth(NextClip& clip, bool cueBlack, int64_t windowFramesConsumed, double gainDb);
    // The switch's part for both kinds: looping, trims, gain and fades become the clip's.
    void adoptNextClipPlayRules(const NextClip& clip, double gainDb);

    // --- Playback runs: the decoder fills the frame queue, the emit thread paces it out ---
    bool startPlayback(bool useExistingReader);
    // Never from the emit or decoder thread.
    void stopPlaybackThread();
    void decoderLoop();
    // The decoder's loop for a synthetic clip: its one picture for every frame, with the
    // sound of its audio file when it has one.
    void decoderLoopSynth();
    void playbackLoop();
    // The frame queue's capacity for a RAM buffer depth and the current clip.
    int queueCapacityFor(int depth) const;

    // --- Seeking while stopped: the reader is rebuilt here and the sought frame shown ---
    bool performSeekToFrameInPlaybackThread(int64_t frame, double fps);
    bool performSeekInPlaybackThread(double seconds);
    // Shows the first picture of a freshly built reader after a stopped seek and makes
    // `landing` the current frame, or shows black instead when black is asked for or held
    // at `soughtFrame` (-1: the seek makes no test); false (the counter unmoved) when no
    // picture came.
    bool showFirstSampleAfterSeek(int64_t landing, int64_t soughtFrame);

    // --- Frame writing (see PlayerFrameWriter) ---
    void emitFrameWithAudio(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes, bool afterSeek,
                            const uint8_t* monitorAudio, size_t monitorBytes, int monitorLanes) override;
    bool emitFrame(const RetainedPixelBuffer& picture, bool flushFirst, int64_t forSynthGeneration) override;
    bool cueBlackOnLoadedClip() override;

    // --- Programme audio, on the decoder thread ---
    // Reads the clip's sound from `seconds` on: its linked audio file, else its own tracks.
    // Every failure leaves the clip silent, with a log line saying why.
    void attachAudioAt(double seconds);
    // The clip's sound from `seconds` on, for a loop wrap or past pictures a damaged stretch
    // cost: the reader attached seeks on the file it has open; one that cannot is replaced
    // by attachAudioAt(), with a line.
    void rewindAudioTo(double seconds);
    // The queue slot of a decoded (blended, faded) picture with its sound and timecodes.
    void buildSlot(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame, const VideoFileInfo& clip);

    // --- Fades, on the decoder thread ---
    // The picture of `frame` faded by the clip's fade-in and fade-out, or empty when none
    // is due; publishes the frame's fade level either way. A run that drives a device
    // following each clip's format neither fades pictures nor sound.
    RetainedPixelBuffer maybeApplyFTB(const RetainedPixelBuffer& picture, int64_t frame, const VideoFileInfo& clip);
    // A single picture written outside a run (a cued first frame, a seek while stopped) at
    // the current frame: faded whatever the output mode, or empty when no fade is due.
    RetainedPixelBuffer fadeSinglePicture(PixelBuffer& picture);

    // --- Transition windows, on the decoder thread ---
    // Whether transitions and fades apply to the run: not while a device follows each
    // clip's format, whose changes of raster a blend could not bridge.
    bool transitionsApply() const;
    // The blend of `picture` (the clip's `frame`) with the next clip when a window is open
    // or opens at this frame; empty otherwise, and when the window had to end early.
    RetainedPixelBuffer maybeBlendTransition(const RetainedPixelBuffer& picture, int64_t frame,
                                             const VideoFileInfo& clip);
    // After the window's last frame: the next clip is credited with the frames it showed.
    void finishFadeWindow();
    // Ends a window early; the next clip's pre-roll starts again from its IN.
    void cancelFadeAndRewind(const char* reason);
    // A decoder run ends: a window still open is given up like a cancelled one.
    void abandonWindowAtTeardown();
    // What queueing a decoded frame came to.
    struct QueuedFrame {
        bool pushed = false;
        // The frame was a window's last: the clip ends, or a loop window wraps.
        bool windowDone = false;
        bool loopWindow = false;
        // Not queued: trim OUT moved before the frame while it waited for room.
        bool pastTrimOut = false;
    };
    // Blends (when `mayBlend` or a window is open), fades, builds and queues the slot of
    // `frame`, finishing the window whose last frame it was.
    QueuedFrame queueDecodedFrame(const RetainedPixelBuffer& picture, int64_t frame, const VideoFileInfo& clip,
                                  DecodedFrame::Kind kind, bool mayBlend);
    // After a loop window's last frame: the frame the pre-rolled IN carries on at, or
    // nothing (the window is then given up and the plain loop wraps at the clip's end).
    std::optional<int64_t> carryOnThroughLoopWindow();
    // Where the window stands, for the frame dump of a frame that was (or was not) blended.
    FrameDiagnosticDump::WindowPlace windowPlace(bool blended) const;

    // --- The loop pre-roll: a looping clip with a transition wraps through its own IN ---
    bool loopTransitionWanted() const;
    // Once per decoded frame: arms the pre-roll shortly before the window, or drops it.
    void maintainLoopPreroll(int64_t frame, const VideoFileInfo& clip);
    bool armLoopPreroll(int64_t inFrame, const VideoFileInfo& clip);
    // At the end of a loop window: the pre-rolled reader carries on; answers the frame it
    // stands at, or nothing when the plain loop must take over.
    std::optional<int64_t> adoptLoopPreroll();
    void abandonLoopWindow();
    void dropLoopPreroll(const char* reason);

private:
    bool currentClipIsLiveSource() const;
    RetainedPixelBuffer fadeAt(PixelBuffer& picture, int64_t frame, int64_t totalFrames, double frameRate);
    std::optional<WindowOpening> windowOpeningAt(int64_t frame, const VideoFileInfo& clip) const;
    // Why an open window must end before this frame's blend; null when it goes on.
    const char* reasonToEndWindow() const;

    ClipInformation clipInfo_;
    ClipMedia media_;
    LoadError loadError_;
    FirstFrameWorker firstFrameWorker_;
    ParkedLanding parkedLanding_;
    // Pictures of other formats to v210: frame writing, still clips and fades.
    V210Converter v210Converter_;
    SinkSlot sink_;
    IdleOutput idle_{sink_};
    DeviceSinkMaker deviceSinkMaker_;
    // The decoder's fixed-mode converter; frame writing has its own in the sink slot.
    FrameConverter producerConverter_;
    PendingLoad pendingLoad_;
    TransportState transport_;
    SyntheticClip synth_;
    // Live page pushes convert with their own converter, so that a push never waits for
    // the conversions of loading and frame writing.
    V210Converter liveV210Converter_;
    LiveFrameCache liveCache_;
    PreviewFeed preview_;
    DecodedFrameQueue frameQueue_;
    PlaybackRun run_;
    SeekHandoff seeks_;
    NextClipHandoff nextClip_;
    NextClipSlot nextSlot_{nextClip_};
    StartGate startGate_;
    TimecodeOutputs timecodeOutputs_;
    // Before the slot builder, which reads its lanes.
    MonitorAudio monitorAudio_;
    FrameSlotBuilder slotBuilder_{timecodeOutputs_, monitorAudio_};
    DisplayLag displayLag_;
    WrittenFrames writtenFrames_;
    BufferMonitor bufferMonitor_;
    PlayerLifetime lifetime_;
    TransitionSettings transitions_;
    FadeStage fades_{transitions_, v210Converter_};
    TransitionWindow window_{fades_.fadeToBlack()};
    // No new loop pre-roll is tried before this time after one failed (decoder thread).
    int64_t loopPrerollRetryAtNs_ = 0;
    FrameDiagnosticDump frameDump_;
    // The queue slot being built (decoder thread): every push hands back a spent one whose
    // audio storage the next frame reuses.
    DecodedFrame slotInMaking_;
    ProgrammeAudio programmeAudio_;
    BlackCue blackCue_;
    // Last, so that it goes first: its thread writes through the parts above.
    ReversePlayback reverse_{{media_, clipInfo_, transport_, sink_, preview_, *this, bufferMonitor_}};
};

}  // namespace orvelo::engine
