#include "remote/RtAudioLTCInput.h"

#include "log/Log.h"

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
    const std::optional<devices::sound::SoundDevice> device = devices::sound::findSoundDevice(deviceUID.toStdString());
    if (!device) return RtAudioError::INVALID_DEVICE;
    format.channels = device->inputChannels;
    format.sampleRate = double(device->preferredSampleRate);
    return 0;
}

int RtAudioLTCInput::open(const QString& deviceUID, const Format& format, BlockCallback callback, void* context) {
    close();  // first: the running stream's thread reads what is set below
    callback_ = callback;
    context_ = context;
    return stream_.open(
        {
            .direction = devices::sound::SoundDirection::input,
            .deviceUid = deviceUID.toStdString(),
            .channels = unsigned(format.channels),
            .sampleRate = unsigned(format.sampleRate),
            .framesPerBuffer = kFramesPerBlock,
            .name = "ORVELO LTC input",
            .onFailure = &onStreamError,
        },
        &RtAudioLTCInput::onBlock, this);
}

int RtAudioLTCInput::start() { return stream_.start(); }

void RtAudioLTCInput::close() { stream_.close(); }

void RtAudioLTCInput::onBlock(void* self, float* samples, unsigned int frames) {
    auto* input = static_cast<RtAudioLTCInput*>(self);
    input->callback_(input->context_, samples, int(frames));
}

std::unique_ptr<LTCAudioInput> makeRtAudioLTCInput() { return std::make_unique<RtAudioLTCInput>(); }

}  // namespace orvelo
