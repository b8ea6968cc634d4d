#pragma once

// The output of a simulated device: its display modes.

#include <DeckLinkAPI.h>

#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

// Not built yet: lists and matches display modes; video, audio and scheduled playback answer E_NOTIMPL.
class SimulatedDeckLinkOutput final : public SimulatedObject<IDeckLinkOutput> {
public:
    explicit SimulatedDeckLinkOutput(std::vector<SimulatedDisplayModeConfig> modes) : modes_(std::move(modes)) {}

    HRESULT DoesSupportVideoMode(BMDDisplayMode displayMode, BMDPixelFormat pixelFormat, BMDVideoOutputFlags flags,
                                 BMDDisplayModeSupport* result, IDeckLinkDisplayMode** resultDisplayMode) override;
    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override;

    HRESULT SetScreenPreviewCallback(IDeckLinkScreenPreviewCallback*) override { return E_NOTIMPL; }
    HRESULT EnableVideoOutput(BMDDisplayMode, BMDVideoOutputFlags) override { return E_NOTIMPL; }
    HRESULT DisableVideoOutput() override { return E_NOTIMPL; }
    HRESULT SetVideoOutputFrameMemoryAllocator(IDeckLinkMemoryAllocator*) override { return E_NOTIMPL; }
    HRESULT CreateVideoFrame(int32_t, int32_t, int32_t, BMDPixelFormat, BMDFrameFlags,
                             IDeckLinkMutableVideoFrame**) override {
        return E_NOTIMPL;
    }
    HRESULT CreateAncillaryData(BMDPixelFormat, IDeckLinkVideoFrameAncillary**) override { return E_NOTIMPL; }
    HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame*) override { return E_NOTIMPL; }
    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame*, BMDTimeValue, BMDTimeValue, BMDTimeScale) override {
        return E_NOTIMPL;
    }
    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback*) override { return E_NOTIMPL; }
    HRESULT GetBufferedVideoFrameCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT EnableAudioOutput(BMDAudioSampleRate, BMDAudioSampleType, uint32_t, BMDAudioOutputStreamType) override {
        return E_NOTIMPL;
    }
    HRESULT DisableAudioOutput() override { return E_NOTIMPL; }
    HRESULT WriteAudioSamplesSync(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
    HRESULT BeginAudioPreroll() override { return E_NOTIMPL; }
    HRESULT EndAudioPreroll() override { return E_NOTIMPL; }
    HRESULT ScheduleAudioSamples(void*, uint32_t, BMDTimeValue, BMDTimeScale, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetBufferedAudioSampleFrameCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT FlushBufferedAudioSamples() override { return E_NOTIMPL; }
    HRESULT SetAudioCallback(IDeckLinkAudioOutputCallback*) override { return E_NOTIMPL; }
    HRESULT StartScheduledPlayback(BMDTimeValue, BMDTimeScale, double) override { return E_NOTIMPL; }
    HRESULT StopScheduledPlayback(BMDTimeValue, BMDTimeValue*, BMDTimeScale) override { return E_NOTIMPL; }
    HRESULT IsScheduledPlaybackRunning(bool*) override { return E_NOTIMPL; }
    HRESULT GetScheduledStreamTime(BMDTimeScale, BMDTimeValue*, double*) override { return E_NOTIMPL; }
    HRESULT GetReferenceStatus(BMDReferenceStatus*) override { return E_NOTIMPL; }
    HRESULT GetHardwareReferenceClock(BMDTimeScale, BMDTimeValue*, BMDTimeValue*, BMDTimeValue*) override {
        return E_NOTIMPL;
    }
    HRESULT GetFrameCompletionReferenceTimestamp(IDeckLinkVideoFrame*, BMDTimeScale, BMDTimeValue*) override {
        return E_NOTIMPL;
    }

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkOutput; }

private:
    const std::vector<SimulatedDisplayModeConfig> modes_;
};

}  // namespace orvelo::devices::decklink::simulated
