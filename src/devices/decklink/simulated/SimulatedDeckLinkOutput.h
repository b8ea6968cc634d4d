/*
 * Declares an output whose calls fall into three groups: those answered from the configuration and
 * the audio state, those handed to playback_, and those that return E_NOTIMPL at once. Frame
 * creation touches only the atomic counter and audio only the state behind audioMutex_, so neither
 * waits for the other on a lock of this class. Callers are left with the scheduled way of working,
 * for video and audio alike.
 */
#pragma once

// The output of a simulated device: its display modes, video frames, scheduled video and
// audio, and its reference; every call is recorded for the test hook, and the faults of
// the device's file are shown on request.

#include <DeckLinkAPI.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedObject.h"
#include "devices/decklink/simulated/SimulatedScheduledPlayback.h"

namespace orvelo::devices::decklink::simulated {

// Frame count, audio state and playback_ belong to the instance. Two outputs obtained from one
// device therefore count frames separately, while their events go to the recorder under the same
// device index.
class SimulatedDeckLinkOutput final : public SimulatedObject<IDeckLinkOutput> {
public:
    SimulatedDeckLinkOutput(int32_t device, const SimulatedDeviceConfig& config);

    HRESULT DoesSupportVideoMode(BMDDisplayMode displayMode, BMDPixelFormat pixelFormat, BMDVideoOutputFlags flags,
                                 BMDDisplayModeSupport* result, IDeckLinkDisplayMode** resultDisplayMode) override;
    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override;

    HRESULT SetScreenPreviewCallback(IDeckLinkScreenPreviewCallback*) override { return E_NOTIMPL; }
    HRESULT EnableVideoOutput(BMDDisplayMode displayMode, BMDVideoOutputFlags flags) override;
    HRESULT DisableVideoOutput() override;
    HRESULT SetVideoOutputFrameMemoryAllocator(IDeckLinkMemoryAllocator*) override { return E_NOTIMPL; }
    // Does not ask for an enabled output, so frames can be made before EnableVideoOutput. The
    // caller owns the frame it gets and releases it.
    HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat,
                             BMDFrameFlags flags, IDeckLinkMutableVideoFrame** frame) override;
    HRESULT CreateAncillaryData(BMDPixelFormat, IDeckLinkVideoFrameAncillary**) override { return E_NOTIMPL; }
    // Showing a frame at once is not offered; a caller has to go through ScheduleVideoFrame.
    HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame*) override { return E_NOTIMPL; }
    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime, BMDTimeValue displayDuration,
                               BMDTimeScale timeScale) override;
    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) override;
    HRESULT GetBufferedVideoFrameCount(uint32_t* count) override;
    HRESULT EnableAudioOutput(BMDAudioSampleRate sampleRate, BMDAudioSampleType sampleType, uint32_t channelCount,
                              BMDAudioOutputStreamType streamType) override;
    HRESULT DisableAudioOutput() override;
    HRESULT WriteAudioSamplesSync(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
    // Audio needs no preroll: ScheduleAudioSamples takes samples as soon as EnableAudioOutput has
    // set a channel count.
    HRESULT BeginAudioPreroll() override { return E_NOTIMPL; }
    HRESULT EndAudioPreroll() override { return E_NOTIMPL; }
    // Takes a block whole or not at all: the written count is sampleFrameCount on success and 0 on
    // a refusal.
    HRESULT ScheduleAudioSamples(void* buffer, uint32_t sampleFrameCount, BMDTimeValue streamTime,
                                 BMDTimeScale timeScale, uint32_t* sampleFramesWritten) override;
    HRESULT GetBufferedAudioSampleFrameCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT FlushBufferedAudioSamples() override;
    HRESULT SetAudioCallback(IDeckLinkAudioOutputCallback*) override { return E_NOTIMPL; }
    HRESULT StartScheduledPlayback(BMDTimeValue playbackStartTime, BMDTimeScale timeScale,
                                   double playbackSpeed) override;
    HRESULT StopScheduledPlayback(BMDTimeValue stopPlaybackAtTime, BMDTimeValue* actualStopTime,
                                  BMDTimeScale timeScale) override;
    HRESULT IsScheduledPlaybackRunning(bool* active) override;
    HRESULT GetScheduledStreamTime(BMDTimeScale desiredTimeScale, BMDTimeValue* streamTime,
                                   double* playbackSpeed) override;
    HRESULT GetReferenceStatus(BMDReferenceStatus* referenceStatus) override;
    HRESULT GetHardwareReferenceClock(BMDTimeScale, BMDTimeValue*, BMDTimeValue*, BMDTimeValue*) override {
        return E_NOTIMPL;
    }
    HRESULT GetFrameCompletionReferenceTimestamp(IDeckLinkVideoFrame*, BMDTimeScale, BMDTimeValue*) override {
        return E_NOTIMPL;
    }

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkOutput; }

private:
    // Adds the device's index to the event, so that callers pass only the text.
    void record(const std::string& event) const;

    const int32_t device_;
    // A copy, so the output does not need the device object that made it to stay alive; being
    // const, it can be read without a lock.
    const SimulatedDeviceConfig config_;
    SimulatedScheduledPlayback playback_;
    // Atomic so that calls from several threads each get an index of their own and the configured
    // failure hits exactly one of them.
    std::atomic<int64_t> framesCreated_{0};
    // Guards audioChannels_, which the enable and disable calls write and ScheduleAudioSamples
    // reads.
    std::mutex audioMutex_;
    uint32_t audioChannels_ = 0;  // 0: audio output off
};

}  // namespace orvelo::devices::decklink::simulated
