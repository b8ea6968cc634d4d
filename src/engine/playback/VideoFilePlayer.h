#pragma once

// The engine's one playback object. The application holds one per main window through
// the C interface; everything it knows lives in the parts of its private state, Impl,
// which only the player's own files see. Tests and tools reach a part through parts().

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/PixelBuffer.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/output/DeviceSinkFactory.h"
#include "engine/playback/PlaybackState.h"

namespace orvelo::engine {

struct PlayerParts;

class VideoFilePlayer {
public:
    class Impl;
    using Callback = void (*)();

    // The attached device's running statistics, each from the sink operation of that name.
    struct DeviceMetrics {
        double observedFPS = 0;
        double observedSmoothness = 0;
        uint64_t totalFramesWritten = 0;
        uint32_t currentDeviceFrameIndex = 0;
        int32_t deviceBufferLevel = 0;
        int32_t deviceBufferCapacity = 0;
        uint64_t framesDropped = 0;
    };

    VideoFilePlayer();
    // Waits for live frame pushes still inside the player before tearing it down.
    ~VideoFilePlayer();
    VideoFilePlayer(const VideoFilePlayer&) = delete;
    VideoFilePlayer& operator=(const VideoFilePlayer&) = delete;

    // The player's parts (engine/playback/PlayerParts.h), for white-box tests and tools.
    PlayerParts parts();
    // Stops everything and releases the clip and the sink, as teardown does; harmless
    // when repeated, and the player works on afterwards.
    void cleanup();

    // Called on an engine thread when a clip has played out; null switches it off.
    void setVideoEndedCallback(Callback callback);
    // Called on the emit thread when an armed start gate becomes ready.
    void setGateReadyCallback(Callback callback);

    // The start gate: the first frame of the next run (or resume) leaves at fireNs on the
    // engine clock; the hold variant waits until an instant is armed; the after-seek
    // variant holds only the frames of the next frame seek.
    void armStartGate(int64_t fireNs);
    void armStartGateHold();
    void armStartGateAfterSeek(int64_t fireNs);
    void cancelStartGate();

    // The attached output. Attaching stops playback and replaces the current sink with
    // the device sink of one enumerated output (`unifiedIndex` -1: none, the preview);
    // false, with the preview sink in place and the reason in getLastAJAError(), when
    // the device cannot be opened or refuses the loaded clip.
    bool initializeAJADevice(int unifiedIndex);
    // By the identifier the settings keep; one that matches nothing (or none) attaches
    // the first AJA or DeckLink output, saying so in getAttachNotice(). A display is
    // attached only by its own identifier.
    bool initializeOutputByStableID(const char* stableID);
    // Back to the preview sink.
    void shutdownAJADevice();
    // Attaches make their device sinks with `maker` (a test's own sinks); null puts the
    // product's createDeviceSink back.
    void setDeviceSinkMaker(DeviceSinkMaker maker);
    // Why another output than the stored one is on air; empty otherwise.
    std::string getAttachNotice() const;
    // The raster and rate used while idle, for synth clips and in fixed mode; a loaded
    // clip in fixed mode is configured to it at once, in follow-source mode it applies
    // from the next unload. With nothing loaded the device shows its idle picture in it.
    void setDefaultOutputFormat(int width, int height, double fps);
    // The formats a device is given in turn, nearest first, when it does not list the
    // default output format: chosen as it is attached, before it is first configured.
    void setOutputFormatFallbacks(std::vector<VideoFormatSpec> formats);
    // Fixed: a device stays at the default output format and every frame is fitted into
    // it; follow-source: the device follows each clip's raster and rate.
    void setAJAOutputMode(bool fixed);
    // What a device shows while nothing is loaded: kind 0 black, 1 text, 2 image (others
    // count as black). With a clip loaded it applies from the next unload.
    void setIdleContent(int kind, const std::string& text);
    void setIdleImagePath(const std::string& path);
    // Configures an attached device for its idle picture and feeds it; false with a clip
    // loaded, without a device, or when it refuses the default format and 1080p.
    bool engageIdleOutput();
    // The raster and rate still images, audio files and live pages are made at: the
    // default output format's, each part 1920, 1080 or 30 where unset.
    void getSynthOutputSpec(int32_t& width, int32_t& height, double& fps) const;
    void setBMDOutputConnector(int64_t connector);
    bool isAJADeviceReady() const;
    bool isAJADevicePresentLive() const;
    std::string getLastAJAError() const;
    std::string getAttachedDeviceName() const;
    // 1 AJA, 2 DeckLink, 3 external display, 0 otherwise (the preview).
    int activeOutputKind() const;
    // Capability queries: the device's answer, or true without a device.
    bool deviceSupportsAnalogLTCBNC() const;
    bool deviceSupportsXLRBreakoutLTC() const;
    bool deviceSupportsSDIEmbeddedAudio() const;
    bool deviceSupportsOutputFormat(int width, int height, double fps) const;
    // -1 without a device.
    int referenceLockCheck(double fps, double* referenceFps) const;
    // 0 without a device.
    int64_t alignedPlayDeadlineWallNs(double leadMs) const;
    // Empty and 0 without a device.
    std::string getGenlockStatus() const;
    double getGenlockFramerate() const;
    // False, leaving the record alone, without a device.
    bool getDeviceMetrics(DeviceMetrics& metrics) const;
    void setKeyFill(bool enabled, bool external);
    // Only an output that offers keying (today a DeckLink) can key.
    bool deviceSupportsKeying(bool external) const;

    // Loading. Each load consumes the pending linked audio and still duration.
    bool loadVideoFile(const std::string& path);
    bool loadMediaFile(const std::string& path, const std::string& linkedAudio, double stillDuration);
    // Loads and then shows `startFrame` on the output from another thread; true once loaded.
    bool preloadAndShowFirstFrame(const std::string& path, int64_t startFrame);
    bool preloadAndShowMedia(const std::string& path, const std::string& linkedAudio, double stillDuration,
                             int64_t startFrame);
    // Waits until the frame the last preload shows is on the output; false when it could not
    // be read (getLastLoadError() says why).
    bool awaitFirstFrame();
    // The next preload's frame goes to the output a fixed number of slots after this engine
    // clock instant, not as soon as it is read: a cue that a paired machine carries out at
    // the same instant then changes both outputs in one slot. Any later command lands it.
    void landNextParkedFrameAfter(int64_t agreedNs);
    // What a movie's preload does off the caller's thread, on it: stops a run, then shows
    // `startFrame` of the loaded movie on the output; false when it could not be read.
    bool extractAndShowFirstFrame(int64_t startFrame);
    bool unloadFile();
    // Why the last load failed, in words for the operator; empty after a load that worked.
    std::string getLastLoadError() const;

    // Live pages. A push hands over the newest picture of the page `key` (32BGRA at
    // exactly the synth raster) from any thread: 0 refused, 1 only cached, 3 the current
    // clip shows it from its next frame.
    int32_t pushLiveSynthFrame(const std::string& key, const RetainedPixelBuffer& picture);
    // Forgets the cached pictures of the page.
    void dropLiveSynth(const std::string& key);
    // Puts the newest picture of a cued (not playing) live page on the output; false while
    // black is cued there.
    bool refreshCuedLiveSynth();

    // The next clip, pre-rolled beside the current one so that the switch to it is
    // seamless. A pre-roll blocks its caller while the file opens (at most 10 s) and
    // replaces what the slot held; the clip on air plays on meanwhile. The still
    // duration is for stills. The fades become the clip's at the switch; the fade-in also
    // runs inside a transition window into the clip.
    bool preloadNextMedia(const std::string& path, const std::string& linkedAudio, double stillDuration, bool loop,
                          int64_t inFrame, int64_t outFrame, bool cueBlack, double fadeInSeconds, double fadeOutSeconds,
                          double gainDb);
    bool preloadNextVideo(const std::string& path, bool loop, int64_t inFrame, int64_t outFrame, bool cueBlack);
    // Plays the pre-rolled clip from its IN; false, the current clip untouched, when none
    // is pre-rolled. Never from an engine thread (not inside the ended callback itself).
    // A start-in-black clip arrives paused at its entry frame with black on the output.
    bool switchToNextVideo();
    void clearNextVideoPreload();
    void updateNextVideoLoopSetting(bool loop);
    bool hasPreloadedNextVideo() const;

    // The current clip.
    bool syncCurrentFileInfo() const;
    VideoFileInfo getFileInfo() const;
    std::string getCurrentFilePath() const;

    // Transport.
    bool play();
    bool pause();
    bool stop();
    // 1 (normal) to 32 frames consumed per output frame; out of range is clamped.
    void setPlaybackRate(int rate);
    // Review mode plays fast-forward and seek landings silent.
    void setReviewMode(bool enabled);
    // Trim IN and OUT frames, -1 for none.
    void setLoopRange(int64_t inFrame, int64_t outFrame);
    void setLooping(bool looping);
    // Clamped into the clip; while playing the decoder carries the seek out.
    bool seekToFrame(int64_t frame);
    bool seekToTime(double seconds);

    // The preview's side of the preview queue: moves up to `max` pictures (each with a
    // reference of the caller's) into `out`, oldest first, after dropping older ones;
    // `current` gets the picture now on the output and `paceFps` the output's rate.
    int drainPreviewFrames(PixelBuffer** out, int max, PixelBuffer** current, double* paceFps);

    // The operator's monitor on a local sound device (`deviceUid` empty: the default
    // output), its lanes' source channels (`map` may be null), the rate its stream runs at
    // (0: the engine's 48 kHz) and its delay in ms (-500..500; a negative delay holds the
    // attached device's picture back instead). The device opens on the monitor's own thread.
    void setMonitorAudio(bool enabled, const std::string& deviceUid);
    void setMonitorRouting(const int32_t* map, int laneCount);
    void setMonitorSampleRate(double hz);
    void setMonitorAudioDelayMs(int ms);

    // The RAM buffer: decoded frames waiting for the output, and its depth (2 to 256).
    void getRamBufferStatus(int& level, int& capacity) const;
    void setRamBufferDepth(int depth);

    // How the current clip leaves into the next one (type 0 none, 1 cross-fade, 2 slide,
    // 3 dip to colour, 4 wipe; direction 0 left, 1 right, 2 up, 3 down; colour 0xRRGGBB)
    // and its fades from and to black, each clamped to 0..30 seconds.
    // A transition blends the clip's last frames with the next clip's first (or its own IN
    // when it loops); fades apply to played frames and to single pictures, but not while a
    // device follows each clip's format during playback.
    void setOutgoingTransition(int32_t type, double seconds, int32_t direction, uint32_t colour);
    void setFTB(double fadeInSeconds, double fadeOutSeconds);

    // Programme audio: output channel o plays merged source channel map[o] (-1 silence;
    // entries outside -1..15 become -1); with deviceEnabled off the device gets silence.
    void setAudioRouting(const int32_t* map, bool deviceEnabled);
    // Channels 0..15; others are ignored (and read as not muted).
    void setAudioChannelMuted(int32_t channel, bool muted);
    bool isAudioChannelMuted(int32_t channel) const;
    // Clamped to -60..+24 dB; at or below -59.5 dB the clip is silent.
    void setClipGainDB(double db);
    // The 16 output channels' peak meters, 0..1, into `levels`.
    void getAudioLevels(float* levels) const;

    // The timecode outputs: SDI embedded timecode, the LTC connector (BNC), LTC in a
    // programme channel and LTC on a channel of the analogue breakout (XLR, only on a
    // device that has one). Absolute mode counts from 00:00:00:00 at the clip's first
    // frame; otherwise an output carries the clip's own timecode. Changes reach the
    // outputs with frames decoded after them. Channels and levels are clamped: programme
    // channel 1..16, breakout channel 1..8, levels -60..0 dB.
    void setSDITimecodeEmbedEnabled(bool enabled);
    void setSDITimecodeAbsoluteMode(bool absolute);
    void setLTCOutputEnabled(bool enabled);
    void setLTCAbsoluteMode(bool absolute);
    void setLTCChannel(int channel);
    void setLTCLevelDB(double db);
    void setAnalogLTCAbsoluteMode(bool absolute);
    void setXLRLTCEnabled(bool enabled);
    void setXLRLTCChannel(int channel);
    void setXLRLTCLevelDB(double db);
    void setXLRLTCAbsoluteMode(bool absolute);

    // Transport state.
    PlaybackState getPlaybackState() const;
    bool isPlaying() const;
    bool isPaused() const;
    int64_t getCurrentFrameNumber() const;
    int playbackRate() const;
    bool isLooping() const;
    // The picture now on the output, with a reference of the caller's own.
    RetainedPixelBuffer getCurrentFrameAsPixelBuffer() const;

    // Black instead of the loaded clip's picture, at the output's raster, held at the
    // current frame: a stopped seek or paused landing there stays black until the hold
    // is cleared. False without a clip or before its first picture was shown.
    bool cueBlackOnLoadedClip();
    // The next first-frame show of a load, or a frame seek while stopped, shows black.
    void setCueBlackOnNextExtract(bool enabled);
    // Ends the hold and the requests: the next shown frame shows its picture.
    void clearCueBlackHold();

    // Reverse play from the current frame to the clip's start, `step` (above 0) frames
    // back per picture at the clip's rate. Forward play stops it and continues from the
    // frame it left on the output.
    void startReverse(int step);
    void stopReverse();
    bool isReversing() const;

private:
    std::unique_ptr<Impl> impl_;
    // The state is polled sixty times a second: a rate it cannot use is reported once, when
    // it turns up, not on every poll.
    mutable std::atomic<bool> invalidRateReported_{false};
};

}  // namespace orvelo::engine
