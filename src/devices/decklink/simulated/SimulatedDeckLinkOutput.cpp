/*
 * Stands in for a card's output: it checks arguments, shows the configured faults and leaves the
 * timing of scheduled frames to playback_. A caller enables video with one of the device's modes,
 * schedules the frames it created and starts playback. Audio has an enable step of its own,
 * without which samples are refused. EnableVideoOutput, EnableAudioOutput and CreateVideoFrame
 * record their event before a configured fault can refuse them, so failed attempts can be seen in
 * the recording too.
 */
#include "devices/decklink/simulated/SimulatedDeckLinkOutput.h"

#include <algorithm>

#include "devices/decklink/simulated/SimulatedDisplayModes.h"
#include "devices/decklink/simulated/SimulatedRecorder.h"
#include "devices/decklink/simulated/SimulatedVideoFrame.h"

namespace orvelo::devices::decklink::simulated {

namespace {

std::string codeText(uint32_t code) {
    std::string text = "'";
    // Takes the bytes from the top down, undoing fourCharacterCode: 0x48703530 reads Hp50 again.
    for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xff);
    return text + "'";
}

// The smallest row of a format the output accepts; 0 for a format it does not make.
int32_t minimumRowBytes(BMDPixelFormat format, int32_t width) {
    switch (format) {
    // Rows of this format come in blocks of 48 pixels and 128 bytes, so a part block is rounded up
    // to a whole one. A width of 1920 gives 40 blocks and 5120 bytes; 1280 needs 26.67 blocks, so
    // it gets 27 and 3456 bytes.
    case bmdFormat10BitYUV: return (width + 47) / 48 * 128;
    case bmdFormat8BitBGRA:
    case bmdFormat8BitARGB: return width * 4;
    case bmdFormat8BitYUV: return width * 2;
    default: return 0;
    }
}

// Equal to fourCharacterCode("refl"), so it finds the flag the device's file gives under that key
// in its status.
constexpr uint32_t kStatusReferenceLocked = 0x7265666C;  // 'refl'

}  // namespace

SimulatedDeckLinkOutput::SimulatedDeckLinkOutput(int32_t device, const SimulatedDeviceConfig& config)
    : device_(device), config_(config), playback_(device, config.faults) {}

void SimulatedDeckLinkOutput::record(const std::string& event) const {
    SimulatedRecorder::shared().addEvent(device_, event);
}

// Only the mode's code decides; the pixel format and the flags are not looked at. An unknown mode
// is an answer and not an error, so the call still returns S_OK, with the result set to not
// supported and no mode object.
HRESULT SimulatedDeckLinkOutput::DoesSupportVideoMode(BMDDisplayMode displayMode, BMDPixelFormat, BMDVideoOutputFlags,
                                                      BMDDisplayModeSupport* result,
                                                      IDeckLinkDisplayMode** resultDisplayMode) {
    if (result == nullptr) return E_POINTER;
    if (resultDisplayMode != nullptr) *resultDisplayMode = nullptr;
    *result = bmdDisplayModeNotSupported;
    for (const SimulatedDisplayModeConfig& mode : config_.displayModes) {
        if (mode.code != displayMode) continue;
        *result = bmdDisplayModeSupported;
        // The new mode object passes to the caller, who has to release it.
        if (resultDisplayMode != nullptr) *resultDisplayMode = new SimulatedDisplayMode(mode);
        break;
    }
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) {
    if (iterator == nullptr) return E_POINTER;
    *iterator = new SimulatedDisplayModeIterator(config_.displayModes);
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::EnableVideoOutput(BMDDisplayMode displayMode, BMDVideoOutputFlags flags) {
    record("EnableVideoOutput " + codeText(displayMode) + " flags=" + std::to_string(flags));
    // The fault comes ahead of the state and mode checks, so a device set to refuse gives E_FAIL
    // whatever mode is asked for.
    if (config_.faults.refuseOutput) return E_FAIL;
    // The mode cannot be changed while the output is enabled; DisableVideoOutput has to come
    // first.
    if (playback_.enabled()) return E_ACCESSDENIED;
    const auto mode = std::find_if(config_.displayModes.begin(), config_.displayModes.end(),
                                   [&](const SimulatedDisplayModeConfig& m) { return m.code == displayMode; });
    // The duration and the scale together make the frame time: 1 at a scale of 25 is 1/25 of a
    // second. With a zero or negative value in either there is no usable frame time, so the mode
    // is refused before playback_ gets it.
    if (mode == config_.displayModes.end() || mode->frameDuration <= 0 || mode->timeScale <= 0) return E_INVALIDARG;
    playback_.enable(*mode);
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::DisableVideoOutput() {
    record("DisableVideoOutput");
    // Disabling an output that is not enabled is an error, unlike DisableAudioOutput, which
    // succeeds either way.
    if (!playback_.enabled()) return E_ACCESSDENIED;
    playback_.disable();
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes,
                                                  BMDPixelFormat pixelFormat, BMDFrameFlags flags,
                                                  IDeckLinkMutableVideoFrame** frame) {
    if (frame == nullptr) return E_POINTER;
    *frame = nullptr;
    // The index is taken before the arguments are checked, so refused calls use one up as well.
    // With failFrameCreationAt at 2 the third call fails, even if the first one had a bad size.
    const int64_t index = framesCreated_++;
    record("CreateVideoFrame " + std::to_string(width) + "x" + std::to_string(height) + " " + codeText(pixelFormat));
    if (index == config_.faults.failFrameCreationAt) return E_OUTOFMEMORY;
    const int32_t minimum = minimumRowBytes(pixelFormat, width);
    // A minimum of 0 marks a pixel format the output does not make. Rows longer than the minimum
    // are accepted, and the frame is made with the caller's row length.
    if (width <= 0 || height <= 0 || minimum == 0 || rowBytes < minimum) return E_INVALIDARG;
    auto* made = new SimulatedVideoFrame(width, height, rowBytes, pixelFormat);
    made->SetFlags(flags);
    *frame = made;
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime,
                                                    BMDTimeValue displayDuration, BMDTimeScale timeScale) {
    return playback_.schedule(frame, displayTime, displayDuration, timeScale);
}

HRESULT SimulatedDeckLinkOutput::SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) {
    return playback_.setCallback(callback);
}

HRESULT SimulatedDeckLinkOutput::GetBufferedVideoFrameCount(uint32_t* count) {
    if (count == nullptr) return E_POINTER;
    *count = playback_.bufferedCount();
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::EnableAudioOutput(BMDAudioSampleRate sampleRate, BMDAudioSampleType sampleType,
                                                   uint32_t channelCount, BMDAudioOutputStreamType) {
    record("EnableAudioOutput " + std::to_string(sampleRate) + " " + std::to_string(sampleType) + "-bit " +
           std::to_string(channelCount) + " channels");
    if (config_.faults.refuseAudio) return E_FAIL;
    // A refused format returns before audioChannels_ is touched, so audio enabled earlier keeps
    // its channel count.
    if (sampleRate != bmdAudioSampleRate48kHz ||
        (sampleType != bmdAudioSampleType16bitInteger && sampleType != bmdAudioSampleType32bitInteger) ||
        (channelCount != 2 && channelCount != 8 && channelCount != 16))
        return E_INVALIDARG;
    std::lock_guard lock(audioMutex_);
    audioChannels_ = channelCount;
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::DisableAudioOutput() {
    record("DisableAudioOutput");
    std::lock_guard lock(audioMutex_);
    // ScheduleAudioSamples takes 0 channels as audio being off and refuses samples from here on.
    audioChannels_ = 0;
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::ScheduleAudioSamples(void* buffer, uint32_t sampleFrameCount, BMDTimeValue streamTime,
                                                      BMDTimeScale timeScale, uint32_t* sampleFramesWritten) {
    // Cleared first, so that each refusal below reports no samples taken; the real count is
    // written only after the block is recorded.
    if (sampleFramesWritten != nullptr) *sampleFramesWritten = 0;
    if (buffer == nullptr) return E_POINTER;
    uint32_t channels = 0;
    {
        // The channel count is copied and the lock dropped at once, so going through the buffer
        // does not hold up a call that enables or disables audio.
        std::lock_guard lock(audioMutex_);
        channels = audioChannels_;
    }
    if (channels == 0) return E_ACCESSDENIED;
    const auto* samples = static_cast<const int32_t*>(buffer);
    // Widened before the product, which could exceed 32 bits; 1920 sample frames of 16 channels
    // make 30720 samples.
    const size_t count = size_t(sampleFrameCount) * channels;
    const bool silent = std::all_of(samples, samples + count, [](int32_t sample) { return sample == 0; });
    SimulatedRecorder::shared().addAudio(device_, {streamTime, timeScale, sampleFrameCount, silent});
    if (sampleFramesWritten != nullptr) *sampleFramesWritten = sampleFrameCount;
    return S_OK;
}

// Scheduled samples are recorded and not queued in this class, so there is nothing to drop here.
HRESULT SimulatedDeckLinkOutput::FlushBufferedAudioSamples() {
    record("FlushBufferedAudioSamples");
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::StartScheduledPlayback(BMDTimeValue playbackStartTime, BMDTimeScale timeScale,
                                                        double playbackSpeed) {
    return playback_.start(playbackStartTime, timeScale, playbackSpeed);
}

HRESULT SimulatedDeckLinkOutput::StopScheduledPlayback(BMDTimeValue stopPlaybackAtTime, BMDTimeValue* actualStopTime,
                                                       BMDTimeScale timeScale) {
    return playback_.stop(stopPlaybackAtTime, actualStopTime, timeScale);
}

HRESULT SimulatedDeckLinkOutput::IsScheduledPlaybackRunning(bool* active) {
    if (active == nullptr) return E_POINTER;
    *active = playback_.running();
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::GetScheduledStreamTime(BMDTimeScale desiredTimeScale, BMDTimeValue* streamTime,
                                                        double* playbackSpeed) {
    return playback_.streamTime(desiredTimeScale, streamTime, playbackSpeed);
}

// A device whose status tells no reference lock has no reference input.
HRESULT SimulatedDeckLinkOutput::GetReferenceStatus(BMDReferenceStatus* referenceStatus) {
    if (referenceStatus == nullptr) return E_POINTER;
    const auto locked = config_.status.flags.find(kStatusReferenceLocked);
    // A missing flag and a false one differ: without the key the hardware is said to have no
    // reference, while false gives 0, a status with no bit set, for a reference that is not
    // locked.
    if (locked == config_.status.flags.end())
        *referenceStatus = bmdReferenceNotSupportedByHardware;
    else
        *referenceStatus = locked->second ? bmdReferenceLocked : 0;
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
