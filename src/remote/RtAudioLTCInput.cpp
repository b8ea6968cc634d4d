#include "remote/RtAudioLTCInput.h"

#include "log/Log.h"
#include "player/AudioInputDevices.h"

#include <RtAudio.h>

namespace orvelo {
namespace {

// A running stream's failure (the sound server went away): RtAudio has stopped the stream;
// without this it would throw on its own thread and end the program.
void onStreamError(RtAudioError::Type type, const std::string& text) {
    log::line("LTC-RX", log::format("input stream stopped (%d): %s", int(type), text.c_str()));
}

}  // namespace

RtAudioLTCInput::RtAudioLTCInput() = default;

RtAudioLTCInput::~RtAudioLTCInput() { close(); }

int RtAudioLTCInput::readFormat(const QString& deviceUID, Format& format) {
    const std::optional<AudioDeviceAddress> address = AudioInputDevices::deviceID(deviceUID);
    if (!address) return RtAudioError::INVALID_DEVICE;
    try {
        RtAudio audio(address->api);
        audio.showWarnings(false);
        const RtAudio::DeviceInfo info = audio.getDeviceInfo(address->index);
        format.channels = int(info.inputChannels);
        format.sampleRate = double(info.preferredSampleRate);
        return 0;
    } catch (const RtAudioError& error) {
        return error.getType();
    }
}

int RtAudioLTCInput::open(const QString& deviceUID, const Format& format, BlockCallback callback, void* context) {
    close();
    const std::optional<AudioDeviceAddress> address = AudioInputDevices::deviceID(deviceUID);
    if (!address) return RtAudioError::INVALID_DEVICE;
    try {
        audio_ = std::make_unique<RtAudio>(address->api);
        audio_->showWarnings(false);
        callback_ = callback;
        context_ = context;
        RtAudio::StreamParameters parameters;
        parameters.deviceId = address->index;
        parameters.nChannels = unsigned(format.channels);
        parameters.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.streamName = "ORVELO LTC input";
        unsigned int frames = kFramesPerBlock;
        audio_->openStream(nullptr, &parameters, RTAUDIO_FLOAT32, unsigned(format.sampleRate), &frames,
                           &RtAudioLTCInput::onBlock, this, &options, &onStreamError);
        if (audio_->isStreamOpen()) return 0;
        audio_.reset();
        return RtAudioError::SYSTEM_ERROR;
    } catch (const RtAudioError& error) {
        audio_.reset();
        return error.getType();
    }
}

int RtAudioLTCInput::start() {
    if (!audio_ || !audio_->isStreamOpen()) return RtAudioError::INVALID_USE;
    try {
        audio_->startStream();
        return 0;
    } catch (const RtAudioError& error) {
        return error.getType();
    }
}

void RtAudioLTCInput::close() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->abortStream();
        // Joins the back end's thread: no block is handed over after this.
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
        // Closing a stream the server dropped: nothing is left to release.
    }
    audio_.reset();
}

int RtAudioLTCInput::onBlock(void*, void* input, unsigned int frames, double, unsigned int, void* self) {
    auto* stream = static_cast<RtAudioLTCInput*>(self);
    if (input) stream->callback_(stream->context_, static_cast<const float*>(input), int(frames));
    return 0;
}

std::unique_ptr<LTCAudioInput> makeRtAudioLTCInput() { return std::make_unique<RtAudioLTCInput>(); }

}  // namespace orvelo
