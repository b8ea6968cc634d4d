#pragma once

// The interface of the output devices (AJA, DeckLink, external display). The engine
// reaches these operations through asDevice(), which is null for the preview.
// Operations with a body here are defaults for devices that lack the feature.

#include <cstdint>
#include <string>

#include "engine/output/IVideoOutputSink.h"

namespace orvelo::engine {

class IDeviceSink : public IVideoOutputSink {
public:
    IDeviceSink* asDevice() override { return this; }
    // The emit thread paces by this device's frame queue: it fills the queue ahead,
    // refills it when it runs low and waits for its slots (AJA, DeckLink). Otherwise
    // it only waits for waitForNextFrameTime() (the external display).
    virtual bool pacesByFrameQueue() const;
    // Audio sample frames the device expects with video frame frameIndex; 0 = no cadence.
    virtual uint32_t samplesPerVideoFrame(uint64_t frameIndex) const;
    virtual void setSDITimecodeEmbedEnabled(bool enabled);
    virtual bool isSDITimecodeEmbedEnabled() const;
    virtual void setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame);
    virtual void setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame);
    virtual std::string lastError() const = 0;
    // The device stopped taking frames: it is not ready and its lastError() says so, yet
    // the writers go on offering frames, so that it is ready again at the first it takes.
    virtual bool isStalled() const;
    // Zero width or height when not configured.
    virtual VideoFormatSpec currentSpec() const = 0;
    virtual bool isDevicePhysicallyPresent() const = 0;
    virtual bool supportsAnalogLTCBNC() const;
    // The LTC output on the breakout cable (the XLR output of the C interface).
    virtual bool supportsAnalogBreakoutLTC() const;
    virtual bool supportsSDIEmbeddedAudio() const;
    virtual void setOutputConnector(int64_t connector);
    // The engine plays key and fill through this output (today only a DeckLink does);
    // supportsKeying() then says which keyers the device has.
    virtual bool offersKeying() const;
    // external: separate key and fill outputs; otherwise keyed over the device's input.
    virtual bool supportsKeying(bool external) const;
    virtual void setKeying(bool enabled, bool external);
    virtual bool supportsOutputFormat(const VideoFormatSpec& spec) const;
    // -1 no reference or unknown, 0 compatible with clipFps, 1 incompatible; writes the
    // reference rate through the pointer when it is known.
    virtual int referenceLockCheck(double clipFps, double* referenceFps) const;
    // A start deadline on the output's frame grid at least leadMs ahead; 0 = not available.
    virtual int64_t alignedPlayDeadlineWallNs(double leadMs) const;
    virtual void setExtraVideoLatencyMs(int ms);
    virtual void setIdleContent(DeviceIdleKind kind, const std::string& text) = 0;
    virtual void setIdleImagePath(const std::string& path) = 0;
    // A picture file that overrides the idle picture until clearHoldImage().
    virtual void setHoldImage(const std::string& path) = 0;
    virtual void clearHoldImage() = 0;
    virtual bool writeIdleFrame() = 0;
    virtual std::string genlockStatus() const = 0;
    virtual double genlockFramerate() const = 0;
    virtual double observedFPS() const = 0;
    // 1.0 = perfectly regular output.
    virtual double observedSmoothness() const = 0;
    virtual uint64_t totalFramesWritten() const = 0;
    virtual uint32_t currentDeviceFrameIndex() const;
    virtual int32_t deviceBufferLevel() const;
    // 0 = the device has no frame queue.
    virtual int32_t deviceBufferCapacity() const;
    // Drops since the last baseline.
    virtual uint64_t framesDropped() const = 0;
    virtual void flushPendingFrames();
    // As flushPendingFrames, for a caller that writes some of those frames again at once: a
    // device that restarts its output on the next write restarts it on that frame alone, so
    // that every frame written back keeps a slot of its own, and its sound there. Returns
    // how many of the latest written frames the device gave back.
    virtual int32_t flushPendingFramesToRewrite();
    // A flush gives back the frame on the output too, and deviceBufferLevel() counts it:
    // the device shows it again only once it is written again.
    virtual bool flushTakesFrameOnOutput() const;
    // The places in the device's queue that the latest writeFrame() took: more than one when
    // it restarted the output on that picture with copies of it queued behind, the picture's
    // audio going with the last of them.
    virtual int32_t slotsOfLastWrite() const;
    virtual void resetAudioOutput();
    virtual void resetDropBaseline() = 0;
    // framesDropped() reads 0 for the next n frames; a negative n counts as 0.
    virtual void suppressDropReportingForFrames(int n) = 0;
    // The measured rate restarts and the next n frames do not count; negative n counts as 0.
    virtual void armFpsWarmupFrames(int n) = 0;
};

}  // namespace orvelo::engine
