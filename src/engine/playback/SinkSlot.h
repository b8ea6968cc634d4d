#pragma once

// The output the engine writes into and what belongs to it: the sink itself (the
// preview, or a device once one is attached), the format and keying it is configured
// with, the texts the operator sees for it, the pacing a run chose from it, and the
// scratch audio and write timing of the frames written through it. Pictures a device
// cannot take as they are go through the player's converter to v210.
//
// Locks: the sink mutex guards the sink pointer and every call through it, the output
// format, the idle picture, the scratch audio and the write timing. The text mutex,
// taken inside the sink mutex when both are held, guards the attached device's name,
// its last error and the attach notice. The fixed-output fallback (its black picture and
// whether its failure was reported) is guarded by the sink mutex. A sink is opened and shut down outside the
// sink mutex, which the main thread's polls take: a device may take seconds for either. Flags and rates are atomics. A
// run's pacing is chosen under the sink mutex and read by the engine threads without it: it changes only while they are
// stopped. The converter's own lock is taken inside the sink mutex.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/PixelBuffer.h"
#include "engine/media/VideoFileInfo.h"
#include "engine/output/IDeviceSink.h"
#include "engine/picture/FrameConverter.h"

namespace orvelo::engine {

// The output rate of a clip that reports no frame rate.
inline constexpr double kDefaultClipRate = 25.0;

struct DecodedFrame;
class SyntheticClip;
class V210Converter;

class SinkSlot {
public:
    // What a run paces by, and the output rate and mode it started with.
    struct RunPacing {
        // A device whose frame queue the emit thread fills; null otherwise.
        IDeviceSink* device = nullptr;
        // The sink whose frame slots pace a run without such a device.
        IVideoOutputSink* fallback = nullptr;
        double outputRate = 0;
        bool fixedOutput = false;
    };

    // What a device shows while nothing plays.
    struct IdlePicture {
        DeviceIdleKind kind = DeviceIdleKind::Black;
        std::string text;
        std::string imagePath;
    };

    // How one picture outside the paced loop (a parked frame, a seek's landing) is written.
    struct SingleWrite {
        // The device drops the frames it has queued first.
        bool flushFirst = false;
        bool keyFillActive = false;
        // The clip's audio plays: a device that embeds audio gets silence of the frame's
        // length, so that its audio cadence carries on.
        bool clipAudioAttached = false;
        int64_t frame = 0;
        // No run feeds the device: the picture is held, and the device shows it again at
        // every slot until the next write. Those repeats are no loss, so the drop count
        // restarts after the write, under the same lock, so that no poll sees them.
        bool held = false;
    };

    // `toV210` outlives the slot.
    SinkSlot(std::unique_ptr<IVideoOutputSink> initial, V210Converter& toV210);
    ~SinkSlot();
    SinkSlot(const SinkSlot&) = delete;
    SinkSlot& operator=(const SinkSlot&) = delete;

    // --- The sink in place ---
    // Swaps the sink, then shuts the previous one down and deletes it outside the sink
    // mutex. Null leaves the slot empty, so that an attach can release a device before
    // it opens one again.
    void install(std::unique_ptr<IVideoOutputSink> next);
    // Opens `next` (outside the sink mutex) and installs it.
    void installOpened(std::unique_ptr<IVideoOutputSink> next);
    // Installs a new preview sink, opened before it goes in.
    void installPreview();
    // Empties the slot and hands the sink over, still open.
    std::unique_ptr<IVideoOutputSink> takeOut();
    // Shuts the sink down and deletes it; harmless when repeated.
    void release();
    // The kind of the sink in place; none while the slot is empty.
    std::optional<int> kind() const;
    bool isReady() const;
    // Under the sink mutex: the device's answer, or the fallback without a device.
    template <typename Result, typename Query>
    Result ask(Result fallback, Query query) const {
        std::lock_guard lock(mutex_);
        IDeviceSink* device = deviceLocked();
        return device != nullptr ? query(*device) : fallback;
    }

    // --- Settings ---
    // Stored for the next attach.
    void setOutputConnector(int64_t connector) { outputConnector_ = connector; }
    int64_t outputConnector() const { return outputConnector_; }
    VideoFormatSpec outputFormat() const;
    void setOutputFormat(const VideoFormatSpec& format);
    // Stored for the next attach.
    void setOutputFormatFallbacks(std::vector<VideoFormatSpec> formats);
    // Before `device` is first configured: when it does not list the output format, the
    // first fallback it lists takes its place. True when the format changed.
    bool fitOutputFormatTo(const IDeviceSink& device);
    // True: a device keeps the output format; false: it follows each clip.
    void setFixedOutputFormat(bool fixed) { fixedOutputFormat_ = fixed; }
    bool fixedOutputFormat() const { return fixedOutputFormat_; }
    // The converter that fits written frames into the output format in fixed mode.
    FrameConverter& fixedFrameConverter() { return fixedConverter_; }
    // Stored, and handed to a device at once.
    void setKeyFill(bool enabled, bool external);
    bool keyEnabled() const { return keyEnabled_; }
    bool keyExternal() const { return keyExternal_; }
    // A clip with alpha can be keyed: the device offers keying and has the chosen keyer.
    bool canKeyClip() const;
    IdlePicture idlePicture() const;
    // Stored for the next idle engagement; handed to a device at once when `now`.
    void setIdleContent(DeviceIdleKind kind, const std::string& text, bool now);
    void setIdleImagePath(const std::string& path, bool now);
    // Programme audio reaches the device; off, it gets silence of the same length.
    void setDeviceAudioEnabled(bool enabled) { deviceAudioEnabled_ = enabled; }
    bool deviceAudioEnabled() const { return deviceAudioEnabled_; }

    // --- Texts for the operator ---
    std::string lastError() const;
    void setLastError(const std::string& text);
    std::string attachedDeviceName() const;
    void setAttachedDeviceName(const std::string& name);
    // A warning about a working attach (another device than the stored one is on air);
    // empty when there is none.
    std::string attachNotice() const;
    void setAttachNotice(const std::string& text);

    // --- Configuration ---
    // Prepares the sink for the loaded clip: a device keeps the default output format in
    // fixed mode, otherwise every sink follows the clip's raster and rate. False when the
    // sink refuses the format; a device's reason becomes the last error.
    bool configureForClip(const VideoFileInfo& clip, bool synthetic, bool decodesForKeying);
    // The format a device or the preview takes for the clip: the default output format
    // for a synthetic clip, and for a movie on a device in fixed mode unless it decodes
    // for keying; otherwise the clip's raster and rate (25 where it has none).
    VideoFormatSpec formatForClip(const VideoFileInfo& clip, bool synthetic, bool onDevice,
                                  bool decodesForKeying) const;
    // The rate the sink was configured with (0 after a refusal): the preview's pace.
    double configuredRate() const { return configuredRate_; }
    void setConfiguredRate(double rate) { configuredRate_ = rate; }
    // Configures an attached device for its idle picture: the default output format, or
    // the device's own when `useDefaultFormat` is false and it has one; 1080p at the same
    // rate when refused. Hands it the idle picture. False without a device or when both
    // formats are refused; the device's reason becomes the last error.
    bool configureForIdle(bool useDefaultFormat);
    // The device in place, for the idle thread's frame-slot waits and writes made without
    // the sink mutex; null with the preview. Valid until the idle thread is stopped.
    IDeviceSink* deviceForIdle() const;
    // The device in place when it paces by its frame queue, for the slot waits of a writer
    // outside a run (reverse play); null otherwise. Valid until that writer is stopped.
    IDeviceSink* frameQueueDevice() const;

    // --- Steering the attached device (nothing happens with the preview) ---
    void clearHoldImage();
    void abortWaits();
    void flushPendingFrames();
    void resetDropBaseline();
    // The drops the device counted since its last baseline, and a new baseline, under one
    // lock so that no drop falls between; 0 with the preview.
    uint64_t takeDropsAndResetBaseline();
    void suppressDropReporting(int frames);
    void armFpsWarmup(int frames);
    void setExtraVideoLatencyMs(int ms);
    // Back to the idle picture; false with the preview, which has none.
    bool writeIdleFrame();
    void setSDITimecodeEmbedEnabled(bool enabled);
    // The SDI timecode and the analogue LTC the frame carries.
    void setNextFrameTimecodes(const DecodedFrame& frame);

    // --- A run's pacing ---
    void choosePacingForRun();
    void clearPacing();
    const RunPacing& pacing() const { return pacing_; }
    // On the run's pacing device, under the sink mutex; nothing without one.
    void flushPacingDevice(bool resetAudio);
    // The frames the device gave back; 0 without a pacing device.
    int32_t flushPacingDeviceToRewrite();
    void cuePacingDevice(const DecodedFrame& frame);
    // As takeDropsAndResetBaseline, on the run's pacing device.
    uint64_t takePacingDropsAndResetBaseline();

    // --- Writing ---
    // One played frame with its programme audio, or silence of the same length when
    // `silent` or when device audio is off.
    void writePlayedFrame(const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes, bool silent,
                          bool keyFillActive);
    // False when the picture was made for a synthetic clip's generation that is no
    // longer current (checked again under the sink mutex); true otherwise.
    bool writeSingle(const RetainedPixelBuffer& picture, const SingleWrite& write, const SyntheticClip& synth,
                     int64_t forGeneration);
    // The picture the sink takes for `picture`: as decoded for the preview, otherwise
    // v210 (or BGRA while keying). Empty when the frame must be dropped or there is no sink.
    RetainedPixelBuffer convertForOutput(const RetainedPixelBuffer& picture, bool keyFillActive);
    // One repeat of an upsampled frame, already converted, with its share of the audio. The
    // pacing device's drop count restarts after it: returns the drops it had counted.
    uint64_t writeRepeat(const RetainedPixelBuffer& converted, const uint8_t* audio, size_t audioBytes, bool silent);

private:
    IDeviceSink* deviceLocked() const;
    VideoFormatSpec formatForClipLocked(const VideoFileInfo& clip, bool synthetic, bool onDevice,
                                        bool decodesForKeying) const;
    RetainedPixelBuffer convertLocked(const RetainedPixelBuffer& picture, bool keyFillActive);
    // Legal black of the device's own raster in place of a picture the fixed-output
    // converter could not fit. The failure is logged and becomes the last error once,
    // until a conversion works again or the clip or output format changes; the black is
    // made once per raster, so that the emit thread allocates nothing while it lasts.
    RetainedPixelBuffer fixedFallbackLocked(const PixelBuffer& picture);
    void fixedConversionWorksLocked();
    // `bytes` zero bytes that stay zero.
    static const uint8_t* silenceLocked(std::vector<uint8_t>& scratch, size_t bytes);
    void noteWriteTimingLocked(const PixelBuffer& picture, const PixelBuffer& converted, int64_t startNs,
                               int64_t convertedNs);

    std::unique_ptr<IVideoOutputSink> sink_;
    V210Converter& toV210_;
    mutable std::mutex mutex_;
    std::atomic<int64_t> outputConnector_{0};
    mutable std::mutex textMutex_;
    std::string lastError_;
    std::string attachedDeviceName_;
    std::string attachNotice_;
    VideoFormatSpec outputFormat_{3840, 2160, 29.97, false};
    std::vector<VideoFormatSpec> outputFormatFallbacks_;
    FrameConverter fixedConverter_;
    RetainedPixelBuffer fixedFallbackBlack_;
    bool fixedFailureReported_ = false;
    // The last error the failure set, cleared with it when it is still the one shown.
    std::string fixedFailureText_;
    std::atomic<bool> fixedOutputFormat_{false};
    std::atomic<bool> keyEnabled_{false};
    std::atomic<bool> keyExternal_{true};
    IdlePicture idle_;
    std::atomic<bool> deviceAudioEnabled_{true};
    std::atomic<double> configuredRate_{0};
    // The rate a frame's write time is measured against.
    std::atomic<double> frameBudgetRate_{0};
    RunPacing pacing_;
    std::vector<uint8_t> silentPlayedAudio_;
    std::vector<uint8_t> silentSingleAudio_;
    double writeTimingConvertSeconds_ = 0;
    double writeTimingWriteSeconds_ = 0;
    int32_t writeTimingCount_ = 0;
};

}  // namespace orvelo::engine
