#pragma once

// The output device of kind 2: one DeckLink device driven by the DeckLink API's scheduled
// playback. Each picture is copied into one of six device frames and scheduled on a
// timeline kept a few frames ahead of the hardware, its audio at the matching sample
// position; the emit thread waits on the device's frame pool. While nothing plays, the
// idle thread schedules the idle picture with silence. The state and the device's
// completion callback live in BMDDeviceSinkImpl.
//
// Threads: the engine calls everything under its sink mutex except isReady(),
// waitForNextFrameTime(), abortWaits() and writeIdleFrame() (idle thread); the DeckLink
// API reports completed frames on a thread of its own.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/FourCC.h"
#include "engine/output/FallbackPacer.h"
#include "engine/output/IDeviceSink.h"

namespace orvelo::engine {

class BMDDeviceSinkImpl;

// Ticks per second of a schedule and ticks per frame.
struct BMDTimeBase {
    int64_t timeScale = 0;
    int64_t frameDuration = 0;
};

class BMDDeviceSink final : public IDeviceSink {
public:
    // The device at this position of the DeckLink iterator, counting every device.
    explicit BMDDeviceSink(int32_t deviceIndex);
    // Shuts the device down first.
    ~BMDDeviceSink() override;
    BMDDeviceSink(const BMDDeviceSink&) = delete;
    BMDDeviceSink& operator=(const BMDDeviceSink&) = delete;

    // Display modes, time bases and audio cadence; no device access.
    // The display mode's four-character code for a raster and rate; kModeUnknown when there is none.
    static constexpr uint32_t kModeUnknown = fourCC("iunk");
    static uint32_t modeFromSpec(int32_t width, int32_t height, double fps);
    static BMDTimeBase makeTimeBase(double fps);
    // 48 kHz sample frames per video frame over a five-frame cycle.
    static std::array<int32_t, 5> computeCadence(int64_t timeScale, int64_t frameDuration);
    // Bytes per row of a device frame: v210, or 8-bit BGRA while keying.
    static int32_t rowBytesFor(int32_t width, bool bgra);

    // Device, bring-up and status.
    int kind() const override { return kSinkKindDeckLink; }
    bool initialize() override;
    void shutdown() override;
    // Not while the device holds frames it stopped taking (isStalled()).
    bool isReady() const override;
    bool isStalled() const override;
    std::string lastError() const override;
    VideoFormatSpec currentSpec() const override;
    bool isDevicePhysicallyPresent() const override;
    std::string genlockStatus() const override;
    double genlockFramerate() const override { return 0.0; }

    // Configuration.
    bool configure(const VideoFormatSpec& spec) override;
    bool supportsOutputFormat(const VideoFormatSpec& spec) const override;
    void setOutputConnector(int64_t connector) override;
    bool offersKeying() const override { return true; }
    bool supportsKeying(bool external) const override;
    void setKeying(bool enabled, bool external) override;

    // Scheduled output.
    bool pacesByFrameQueue() const override { return true; }
    void waitForNextFrameTime() override;
    void abortWaits() override;
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) override;
    uint32_t samplesPerVideoFrame(uint64_t frameIndex) const override;
    void setSDITimecodeEmbedEnabled(bool enabled) override;
    bool isSDITimecodeEmbedEnabled() const override;
    void setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    void setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) override;
    bool supportsSDIEmbeddedAudio() const override { return true; }
    void flushPendingFrames() override;
    int32_t flushPendingFramesToRewrite() override;
    bool flushTakesFrameOnOutput() const override;
    int32_t slotsOfLastWrite() const override;
    void resetAudioOutput() override;

    // Idle and hold pictures.
    void setIdleContent(DeviceIdleKind kind, const std::string& text) override;
    void setIdleImagePath(const std::string& path) override;
    void setHoldImage(const std::string& path) override;
    void clearHoldImage() override;
    bool writeIdleFrame() override;

    // Measurement.
    double observedFPS() const override;
    double observedSmoothness() const override;
    uint64_t totalFramesWritten() const override;
    uint32_t currentDeviceFrameIndex() const override { return 0; }
    int32_t deviceBufferLevel() const override;
    int32_t deviceBufferCapacity() const override;
    uint64_t framesDropped() const override;
    void resetDropBaseline() override;
    void suppressDropReportingForFrames(int n) override;
    void armFpsWarmupFrames(int n) override;

private:
    // Stops the timeline, dropping what it holds; the next write primes a new one. Returns
    // the frames in flight it took back.
    int32_t flushTimeline(bool rewriteFollows);

    std::unique_ptr<BMDDeviceSinkImpl> impl_;
    // The rate paced at while not configured; replaced by every configure with a rate.
    std::atomic<double> fallbackFps_{30.0};
    FallbackPacer pacer_;
};

}  // namespace orvelo::engine
